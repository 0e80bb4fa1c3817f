#pragma once

// Helpers of the benchmarks: per-iteration samples with their percentiles, and a paired
// comparison of two operations timed in turn in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace vh::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The q-th quantile (0..1) of the samples, nearest rank.
inline double Quantile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t rank = static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

// Reports the median and the 90th percentile of per-iteration seconds, in milliseconds.
inline void ReportFrameTimes(benchmark::State& state, const std::vector<double>& seconds) {
    state.counters["p50_ms"] = Quantile(seconds, 0.5) * 1e3;
    state.counters["p90_ms"] = Quantile(seconds, 0.9) * 1e3;
}

// Times `a` and `b` in turn, `rounds` times each, and returns the median of a over the
// median of b; their medians in seconds go to *aOut and *bOut.
template <class A, class B>
double PairedRatio(int rounds, A&& a, B&& b, double* aOut = nullptr, double* bOut = nullptr) {
    std::vector<double> ta, tb;
    ta.reserve(rounds);
    tb.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        a();
        auto t1 = Clock::now();
        b();
        auto t2 = Clock::now();
        ta.push_back(Seconds(t0, t1));
        tb.push_back(Seconds(t1, t2));
    }
    const double ma = Quantile(ta, 0.5), mb = Quantile(tb, 0.5);
    if (aOut) *aOut = ma;
    if (bOut) *bOut = mb;
    return mb > 0 ? ma / mb : 0;
}

}  // namespace vh::bench
