// The stream between a writer and a reader on different clocks, simulated on one virtual
// timeline: the writer hands over 800 frames per 1/60 s of its own clock (with jitter), the
// reader takes 1024-frame blocks on its own clock, as the frame loop and an audio device do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "engine/audio/AudioStream.h"

using engine::AudioStream;

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTone = 440;
constexpr float kAmplitude = 0.5f;
// The largest step between neighbouring samples of the tone.
const float kToneStep = static_cast<float>(kAmplitude * 2 * kPi * kTone / kRate);

struct Simulation {
    double mismatch = 0;  // the writer's clock runs this much faster (+) or slower (-)
    double seconds = 60;  // of the reader's clock
    double stallAt = -1;  // the writer stops here for stallSeconds, then catches up
    double stallSeconds = 0;
    std::vector<float> out;      // mono, what the reader played
    std::vector<double> ratios;  // the stream's ratio after each block
    std::vector<size_t> fills;   // frames buffered before each block
    size_t fillAtEnd = 0;
};

void Simulate(AudioStream& stream, Simulation& sim) {
    constexpr size_t kChunk = 800, kBlock = 1024;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.004, 0.004);
    const double chunkPeriod = kChunk / (kRate * (1 + sim.mismatch));
    const double blockPeriod = static_cast<double>(kBlock) / kRate;
    int64_t written = 0;  // frames of the tone handed over so far
    std::vector<float> chunk;
    auto write = [&](size_t frames) {
        chunk.resize(frames);
        for (size_t i = 0; i < frames; ++i)
            chunk[i] = kAmplitude * static_cast<float>(std::sin(
                                        2 * kPi * kTone * static_cast<double>(written++) / kRate));
        stream.Write(chunk.data(), frames);
    };
    int64_t chunks = 0, blocks = 0;
    double nextWrite = jitter(random) + chunkPeriod;
    std::vector<float> block(kBlock);
    const bool stalls = sim.stallAt >= 0;
    while (blocks * blockPeriod < sim.seconds) {
        const double nextRead = static_cast<double>(blocks + 1) * blockPeriod;
        if (nextWrite <= nextRead) {
            const bool stalled =
                stalls && nextWrite >= sim.stallAt && nextWrite < sim.stallAt + sim.stallSeconds;
            if (!stalled) {
                // After a stall the writer hands over everything its clock has moved on.
                const int64_t due =
                    static_cast<int64_t>(std::floor(nextWrite / chunkPeriod + 0.5)) - chunks;
                write(kChunk * static_cast<size_t>(std::max<int64_t>(1, due)));
                chunks += std::max<int64_t>(1, due);
            }
            nextWrite = static_cast<double>(chunks + 1) * chunkPeriod + jitter(random);
            if (stalled) nextWrite = std::max(nextWrite, sim.stallAt + sim.stallSeconds);
        } else {
            sim.fills.push_back(stream.availableFrames());
            stream.PullClocked(block.data(), kBlock);
            sim.out.insert(sim.out.end(), block.begin(), block.end());
            sim.ratios.push_back(stream.ratio());
            ++blocks;
        }
    }
    sim.fillAtEnd = stream.availableFrames();
}

// The largest step between neighbouring samples from the first sound on, and where it is.
std::pair<float, size_t> LargestStep(const std::vector<float>& out) {
    size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    float largest = 0;
    size_t at = 0;
    for (size_t i = first + 1; i < out.size(); ++i)
        if (std::fabs(out[i] - out[i - 1]) > largest) {
            largest = std::fabs(out[i] - out[i - 1]);
            at = i;
        }
    return {largest, at};
}

TEST(AudioStreamTest, ClocksHalfAPercentApartPlayWithoutGapsOrRepeatsForAMinute) {
    for (double mismatch : {+0.005, -0.005}) {
        SCOPED_TRACE(mismatch);
        AudioStream stream(kRate, 1, 0.5, 0.05);
        Simulation sim;
        sim.mismatch = mismatch;
        Simulate(stream, sim);
        ASSERT_GE(sim.out.size(), static_cast<size_t>(60 * kRate) - 1024);
        // A gap (silence), a dropped or a repeated frame each make a step well above the
        // tone's own (a lost frame doubles it).
        auto [step, at] = LargestStep(sim.out);
        EXPECT_LT(step, 1.5f * kToneStep) << "at sample " << at;
        EXPECT_EQ(stream.underruns(), 0u);
        EXPECT_EQ(stream.droppedFrames(), 0u);
        // The reader follows the writer's rate, and the latency stays near its level.
        EXPECT_NEAR(sim.ratios.back(), 1 + mismatch, 0.001);
        // Each block takes 1024 frames and each write brings 800, with jitter on top.
        const size_t settled = sim.fills.size() / 4;  // after 15 s
        const auto [low, high] =
            std::minmax_element(sim.fills.begin() + static_cast<long>(settled), sim.fills.end());
        EXPECT_GT(*low, stream.latencyFrames() / 2);
        EXPECT_LT(*high, stream.latencyFrames() * 3 / 2);
        EXPECT_GT(*std::min_element(sim.fills.begin() + 10, sim.fills.end()), 1024u)
            << "a block is always there";
        // The tone is all there: 440 periods a second for the minute.
        int crossings = 0;
        for (size_t i = 1; i < sim.out.size(); ++i)
            if ((sim.out[i - 1] < 0) != (sim.out[i] < 0)) ++crossings;
        const double heardSeconds = static_cast<double>(crossings) / (2 * kTone);
        EXPECT_NEAR(heardSeconds, 60 * (1 + mismatch), 0.1);
    }
}

TEST(AudioStreamTest, AWriterThatStallsIsAnUnderrunThatFadesOutAndBackIn) {
    AudioStream stream(kRate, 1, 0.5, 0.05);
    Simulation sim;
    sim.mismatch = -0.005;
    sim.seconds = 20;
    sim.stallAt = 10;
    sim.stallSeconds = 0.2;
    Simulate(stream, sim);
    EXPECT_EQ(stream.underruns(), 1u);
    EXPECT_GT(stream.droppedFrames(), 0u) << "the late catch-up is not played 0.2 s late";
    auto [step, at] = LargestStep(sim.out);
    EXPECT_LT(step, 1.5f * kToneStep) << "no click at sample " << at;
    // Silence while the writer was away, sound again after it.
    const size_t stallStart = static_cast<size_t>((10.0 + 0.1) * kRate);
    EXPECT_EQ(sim.out[stallStart], 0.0f);
    float after = 0;
    for (size_t i = static_cast<size_t>(11.0 * kRate); i < static_cast<size_t>(11.1 * kRate); ++i)
        after = std::max(after, std::fabs(sim.out[i]));
    EXPECT_NEAR(after, kAmplitude, 0.01f);
    EXPECT_LT(sim.fillAtEnd, stream.latencyFrames() * 2) << "the latency came back down";
}

TEST(AudioStreamTest, AReaderNeverWaitsAndPlaysSilenceUntilTheLevelIsThere) {
    AudioStream stream(kRate, 2, 0.5, 0.05);
    std::vector<float> out(512 * 2, 1.0f);
    EXPECT_EQ(stream.PullClocked(out.data(), 512), 0u);
    EXPECT_EQ(out, std::vector<float>(out.size(), 0.0f));
    std::vector<float> some(1000 * 2, 0.25f);
    stream.Write(some.data(), 1000);
    EXPECT_EQ(stream.PullClocked(out.data(), 512), 0u) << "2400 frames make the level";
    EXPECT_EQ(stream.underruns(), 0u) << "filling is not running dry";
    stream.Write(some.data(), 1000);
    stream.Write(some.data(), 1000);
    EXPECT_EQ(stream.PullClocked(out.data(), 512), 512u);
    EXPECT_FLOAT_EQ(out[0], 0.0f) << "fades in";
    EXPECT_FLOAT_EQ(out[2 * 200], 0.25f);
    EXPECT_FLOAT_EQ(out[2 * 200 + 1], 0.25f);
}

TEST(AudioStreamTest, AClockedReaderOnItsOwnThread) {
    AudioStream stream(kRate, 2, 0.5, 0.01);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> buf(256 * 2);
        while (!done.load()) {
            stream.PullClocked(buf.data(), 256);
            for (float v : buf)
                if (!(std::fabs(v) <= 0.25f)) ADD_FAILURE() << "sample damaged: " << v;
            std::this_thread::yield();
        }
    });
    std::vector<float> frame(480 * 2, 0.25f);
    for (int i = 0; i < 400; ++i) {
        stream.Write(frame.data(), 480);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
    device.join();
}

}  // namespace
