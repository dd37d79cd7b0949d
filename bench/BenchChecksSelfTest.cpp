// What the short runs rely on: RunCheckedBenchmarks ends with 1 for a run that failed or reports
// nonsense, and with 0 for one that makes sense. Each case is a benchmark of its own, picked by
// its name; the tests that run them expect the failures (bench/CMakeLists.txt).

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <limits>

namespace
{

void Spin(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.iterations());
}

void BM_Sense(benchmark::State& state)
{
    Spin(state);
    state.counters["bare_ms"] = 2.0;
    state.counters["x_bare"] = 1.5;
    state.counters["warnings_per_round"] = 0;
}
BENCHMARK(BM_Sense)->Iterations(3);

void BM_Skipped(benchmark::State& state)
{
    state.SkipWithError("the window did not show");
    Spin(state);
}
BENCHMARK(BM_Skipped)->Iterations(3);

void BM_RatioNotANumber(benchmark::State& state)
{
    Spin(state);
    state.counters["throughput_ratio"] = std::numeric_limits<double>::quiet_NaN();
}
BENCHMARK(BM_RatioNotANumber)->Iterations(3);

void BM_ZeroBaseline(benchmark::State& state)
{
    Spin(state);
    state.counters["raw_MB_per_s"] = 0;
}
BENCHMARK(BM_ZeroBaseline)->Iterations(3);

void BM_InfiniteFactor(benchmark::State& state)
{
    Spin(state);
    state.counters["factor"] = 1.0 / state.counters["bare_ms"].value;
}
BENCHMARK(BM_InfiniteFactor)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    InitializeBenchmarks(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    const int result = RunCheckedBenchmarks();
    benchmark::Shutdown();
    return result;
}
