#pragma once

// Paired runs: each run of ours beside a bare run doing the same work just before it, so both
// see the same load of the machine; the medians of the pairs are what the benchmarks print.

#include "fresh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace kv::bench {

// The middle value (the upper of the two middle ones of an even count); 0 for none.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

class Pairs
{
public:
    void add(double oursSeconds, double bareSeconds)
    {
        m_ours.push_back(oursSeconds);
        m_bare.push_back(bareSeconds);
    }
    bool empty() const { return m_ours.empty(); }
    size_t size() const { return m_ours.size(); }
    double medianOurs() const { return median(m_ours); }
    double medianBare() const { return median(m_bare); }
    // The median of the pairs' ratios.
    double medianRatio() const
    {
        std::vector<double> r;
        for (size_t i = 0; i < m_ours.size(); ++i)
            if (m_bare[i] > 0)
                r.push_back(m_ours[i] / m_bare[i]);
        return median(r);
    }
    void print(const char *what) const
    {
        if (empty())
            return;
        std::printf("%-34s ours %10.1f us   bare %10.1f us   ratio %6.2f  (median of %zu pairs)\n",
                    what, medianOurs() * 1e6, medianBare() * 1e6, medianRatio(), size());
    }

private:
    std::vector<double> m_ours, m_bare;
};

// Pairs of runs each timed on the CPU and on the clock (runs in fresh processes): the ratio of
// the CPU times, steadier on a shared machine, and of the clock, what the clerk waits.
class TookPairs
{
public:
    void add(const Took &ours, const Took &bare)
    {
        m_cpu.add(ours.cpu, bare.cpu);
        m_wall.add(ours.wall, bare.wall);
        m_faults.add(ours.faults, bare.faults);
    }
    bool empty() const { return m_cpu.empty(); }
    const Pairs &cpu() const { return m_cpu; }
    const Pairs &wall() const { return m_wall; }
    const Pairs &faults() const { return m_faults; }
    void print(const std::string &what) const
    {
        m_cpu.print((what + ", CPU").c_str());
        m_wall.print((what + ", clock").c_str());
        std::printf("%-34s page faults ours %.0f, bare %.0f (medians)\n", (what + ",").c_str(),
                    m_faults.medianOurs(), m_faults.medianBare());
    }

private:
    Pairs m_cpu, m_wall, m_faults;
};

// Runs `bench` for each of `cases` cases (its argument the case's index), `rounds` times each,
// timed by the runs themselves (SetIterationTime), in milliseconds.
inline void runEachCase(int *argc, char **argv, const char *name,
                        void (*bench)(benchmark::State &), size_t cases, int rounds)
{
    benchmark::Initialize(argc, argv);
    for (size_t i = 0; i < cases; ++i)
        benchmark::RegisterBenchmark(name, bench)
            ->Arg(int(i))
            ->Iterations(rounds)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// KELVORA_BENCH_ROUNDS: the pairs a benchmark runs, or `fallback` when it is not set.
inline int benchRounds(int fallback)
{
    const char *s = std::getenv("KELVORA_BENCH_ROUNDS");
    const int v = s ? std::atoi(s) : 0;
    return v > 0 ? v : fallback;
}

// KELVORA_BENCH_SCALE: 1 is the full shop (1,000,000 pieces), 0.1 and 0.01 the smaller sizes.
inline double benchScale()
{
    const char *s = std::getenv("KELVORA_BENCH_SCALE");
    const double v = s ? std::atof(s) : 1.0;
    return v > 0 ? v : 1.0;
}

} // namespace kv::bench
