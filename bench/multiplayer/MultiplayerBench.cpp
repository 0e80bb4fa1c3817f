// Match-server wire: frame-step encode and decode, the receive loop, a compressed START.
#include <benchmark/benchmark.h>

#include <random>
#include <thread>

#include "msg_ingame.pb.h"
#include "multiplayer/ConnectionManager.h"
#include "multiplayer/FrameReassembler.h"
#include "multiplayer/proto/MessageCodec.h"
#include "servers/match/MatchServer.h"

namespace ingame = proto::msg_ingame;

namespace {

ingame::FrameInfo TwoPads() {
    ingame::FrameInfo info;
    // Built by length, since a pad is 13 raw bytes and most of them are zero.
    std::string p1(13, '\0'), p2(13, '\0');
    p1[0] = p1[8] = 1;
    p2[6] = 1;
    info.set_input1(p1);
    info.set_input2(p2);
    return info;
}

// About 1 MiB of frame steps back to back: with both pads, with one, and the bare 00.
std::string FrameStream() {
    const auto info = TwoPads();
    ingame::FrameInfo one;
    one.set_input1(info.input1());
    const std::string a = *SocketMessage::ToArray(0, 0, info);
    const std::string b = *SocketMessage::ToArray(0, 0, one);
    // Whole groups are appended until the stream reaches 1,048,576 bytes, so it may run over by
    // part of a group but never ends inside a frame.
    std::string stream;
    while (stream.size() < (1 << 20)) stream += a + b + std::string(1, '\0');
    return stream;
}

// A machine state as the core gives it: partly repetitive, partly noise.
std::string State(size_t size) {
    // The fixed seed gives the same bytes in every run, so compressed sizes stay comparable.
    std::mt19937 rng(3);
    std::string s(size, '\0');
    // Bytes 0, 7, 14 are random and the rest cycle through A to E by index: bytes 1 to 6 are B, C,
    // D, E, A, B.
    for (size_t i = 0; i < size; ++i) s[i] = (i % 7 == 0) ? static_cast<char>(rng()) : 'A' + i % 5;
    return s;
}

// The full round trip of one step. Each pass feeds exactly one whole frame, so the reassembler can
// be kept between passes.
void BM_FrameInfoEncodeDecode(benchmark::State& state) {
    const auto info = TwoPads();
    FrameReassembler reassembler;
    std::vector<SocketMessage> out;
    for (auto _ : state) {
        const auto frame = SocketMessage::ToArray(0, 0, info);
        // Feed appends to out, so without this out[0] would stay the first pass's message.
        out.clear();
        reassembler.Feed(*frame, out);
        auto decoded = MessageCodec::Decode<ingame::FrameInfo>(*out[0].buffer);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_FrameInfoEncodeDecode);

void BM_FrameInfoEncode(benchmark::State& state) {
    const auto info = TwoPads();
    for (auto _ : state) benchmark::DoNotOptimize(SocketMessage::ToArray(0, 0, info));
}
BENCHMARK(BM_FrameInfoEncode);

// Decodes the bare protobuf payload, with no frame header and no reassembler.
void BM_FrameInfoDecode(benchmark::State& state) {
    const std::string bytes = TwoPads().SerializeAsString();
    for (auto _ : state) benchmark::DoNotOptimize(MessageCodec::Decode<ingame::FrameInfo>(bytes));
}
BENCHMARK(BM_FrameInfoDecode);

// The receive loop as the TCP client feeds it: 16 KiB reads.
void BM_ReceiveLoop(benchmark::State& state) {
    const std::string stream = FrameStream();
    FrameReassembler reassembler;
    std::vector<SocketMessage> out;
    // Room for one message per 16 bytes, about 65,536 for this stream. clear() keeps the capacity,
    // so later passes reuse it.
    out.reserve(stream.size() / 16);
    size_t frames = 0;
    for (auto _ : state) {
        out.clear();
        reassembler.Reset();
        // Reads are cut at fixed offsets, so a frame may straddle two of them and the reassembler
        // has to carry its first part over. The last read is simply shorter.
        for (size_t at = 0; at < stream.size(); at += 16384)
            reassembler.Feed(std::string_view(stream).substr(at, 16384), out);
        frames = out.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_ReceiveLoop)->Unit(benchmark::kMicrosecond);

// The same stream through the whole connection on loopback, until both queues hold it.
void BM_ReceiveLoopOverLoopback(benchmark::State& state) {
    const std::string stream = FrameStream();
    FrameReassembler counter;
    std::vector<SocketMessage> all;
    counter.Feed(stream, all);
    // Counted by running the same bytes through a local reassembler; the timed loop ends once the
    // connection has delivered as many.
    const size_t expected = all.size();
    match::MatchServer server;
    ConnectionManager conn;
    conn.Connect("127.0.0.1", server.port());
    while (conn.state() != NetworkStatus::CONNECTED) std::this_thread::yield();
    // A connected client does not prove that the server has accepted yet, so both sides are
    // awaited before SendRaw.
    server.WaitForAccepted(1);
    for (auto _ : state) {
        server.SendRaw(1, stream);
        size_t got = 0;
        while (got < expected) {
            // Adding up the sizes relies on each call handing over only messages not returned
            // before.
            got += conn.getRcvCorvaneMsgs().size();
            if (got < expected) std::this_thread::yield();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
// Wall time, because the wait for bytes to cross the sockets is part of the result.
BENCHMARK(BM_ReceiveLoopOverLoopback)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A START carrying a machine state, gzip-compressed on the wire: inflate and decode.
void BM_StartWithCompressedState(benchmark::State& state) {
    ingame::MessageFrameStart start;
    start.set_frame(120);
    start.set_state(State(static_cast<size_t>(state.range(0))));
    // Compressed once, ahead of the loop, so only the inflating and decoding are timed.
    const std::string frame = match::WriteFrame(0, 2, start.SerializeAsString(), true);
    FrameReassembler reassembler;
    std::vector<SocketMessage> out;
    for (auto _ : state) {
        out.clear();
        reassembler.Feed(frame, out);
        auto decoded = MessageCodec::Decode<ingame::MessageFrameStart>(*out[0].buffer);
        benchmark::DoNotOptimize(decoded);
    }
    // Size of the whole compressed frame, to set against the state size given as the argument.
    state.counters["wire_bytes"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_StartWithCompressedState)->Arg(60000)->Arg(140620)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
