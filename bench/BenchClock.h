// Timing, the mean and 99th percentile of timed samples, and a small repeatable random
// source for the benchmarks.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace bench {

typedef std::chrono::steady_clock Clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    double mean = 0;
    double p99 = 0;
};

inline Figures summarise(std::vector<double> samples) {
    Figures figures;
    if (samples.empty())
        return figures;
    for (double m : samples)
        figures.mean += m;
    figures.mean /= static_cast<double>(samples.size());
    std::sort(samples.begin(), samples.end());
    figures.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    return figures;
}

// A linear congruential sequence: the same numbers on every run.
class Random {
public:
    uint32_t next() { return m_state = m_state * 1664525u + 1013904223u; }
    uint32_t below(uint32_t n) { return (next() >> 8) % n; }

private:
    uint32_t m_state = 20261210u;
};

} // namespace bench
