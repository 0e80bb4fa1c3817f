// Cross-promotion frame costs, on one core:
//   BM_GifDecodePerFrame  decoding and compositing a 300 x 150 GIF of 60 full frames (the feed
//                         server's drawing), reported per frame (target under 1 ms, a small
//                         share of a 16.7 ms display frame)
//   BM_PngEncodeFrame     PNG encoding of one such frame, as the cache writer does it
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/gfx/GifDecoder.h"
#include "engine/gfx/ImageConversion.h"
#include "servers/feeds/CrossPromoFeed.h"

namespace {

const std::string& Gif() {
    static const std::string gif =
        vh::servers::CrossPromoGameGif(vh::servers::DefaultCrossPromoGames()[0], 60);
    return gif;
}

void BM_GifDecodePerFrame(benchmark::State& state) {
    const std::string& gif = Gif();
    size_t frames = 0;
    for (auto _ : state) {
        engine::GifDecoder decoder;
        decoder.Open(reinterpret_cast<const uint8_t*>(gif.data()), gif.size());
        while (auto frame = decoder.Next()) {
            benchmark::DoNotOptimize(frame->rgba.data());
            ++frames;
        }
        if (!decoder.done()) state.SkipWithError("the GIF did not decode");
    }
    // Seconds per decoded frame.
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GifDecodePerFrame)->Unit(benchmark::kMillisecond);

void BM_PngEncodeFrame(benchmark::State& state) {
    auto image =
        engine::GifDecoder::Decode(reinterpret_cast<const uint8_t*>(Gif().data()), Gif().size());
    if (!image) {
        state.SkipWithError("the GIF did not decode");
        return;
    }
    const auto& frame = image->frames[30];
    size_t bytes = 0;
    for (auto _ : state) {
        auto png = engine::ImageConversion::EncodePNG(
            image->width, image->height, engine::TextureFormat::RGBA32, frame.rgba.data());
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncodeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
