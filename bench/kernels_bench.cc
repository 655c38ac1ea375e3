// Nanoseconds per bar of each kernel and of the whole record, at 500, 5,000
// and 50,000 bars. Items processed are bars, so "items_per_second" inverts to
// the cost per bar.
#include <benchmark/benchmark.h>

#include "addon/evaluate_record.h"
#include "bench/series.h"
#include "calendar/period_closes.h"
#include "indicators/indicators.h"

namespace {

using velmorant::bench::makeSeries;
using velmorant::bench::Series;

const Series& seriesOf(std::int64_t bars) {
  static Series s500 = makeSeries(500, 1), s5000 = makeSeries(5000, 2), s50000 = makeSeries(50000, 3);
  return bars == 500 ? s500 : bars == 5000 ? s5000 : s50000;
}

const std::int32_t kParams[9] = {253, 63, 253, 50, 50, 150, 200, 14, 14};

velmorant::BarSeries barsOf(const Series& s) {
  return velmorant::BarSeries{s.dates.data(), s.high.data(), s.low.data(), s.close.data(), s.volume.data(),
                              static_cast<std::int32_t>(s.dates.size())};
}

template <typename F>
void perBar(benchmark::State& state, F body) {
  const Series& s = seriesOf(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(body(s));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns/bar"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::int32_t countOf(const Series& s) { return static_cast<std::int32_t>(s.close.size()); }

void BM_emaSeries(benchmark::State& st) {
  perBar(st, [](const Series& s) { return velmorant::emaSeries(s.close.data(), countOf(s), 50); });
}
void BM_rsiWilder(benchmark::State& st) {
  perBar(st, [](const Series& s) { return velmorant::rsiWilder(s.close.data(), countOf(s), 14); });
}
void BM_adxWilder(benchmark::State& st) {
  perBar(st, [](const Series& s) {
    return velmorant::adxWilder(s.high.data(), s.low.data(), s.close.data(), countOf(s), 14);
  });
}
void BM_averageDollarVolume(benchmark::State& st) {
  perBar(st, [](const Series& s) {
    return velmorant::averageDollarVolume(s.close.data(), s.volume.data(), countOf(s), countOf(s));
  });
}
void BM_highestHigh(benchmark::State& st) {
  perBar(st, [](const Series& s) { return velmorant::highestHigh(s.high.data(), countOf(s), countOf(s)).value; });
}
void BM_periodCloses(benchmark::State& st) {
  perBar(st, [](const Series& s) {
    velmorant::WeeklyCloses weekly;
    velmorant::MonthlyCloses monthly;
    velmorant::periodCloses(s.dates.data(), s.close.data(), countOf(s), weekly, monthly);
    return weekly.size() + monthly.size();
  });
}
void BM_recordByKernels(benchmark::State& st) {
  perBar(st, [](const Series& s) {
    double record[16];
    velmorant::evaluateRecordByKernels(barsOf(s), kParams, record);
    return record[13];
  });
}
void BM_recordSinglePass(benchmark::State& st) {
  perBar(st, [](const Series& s) {
    double record[16];
    velmorant::evaluateRecord(barsOf(s), kParams, record);
    return record[13];
  });
}

#define VELMORANT_BARS Arg(500)->Arg(5000)->Arg(50000)
BENCHMARK(BM_emaSeries)->VELMORANT_BARS;
BENCHMARK(BM_rsiWilder)->VELMORANT_BARS;
BENCHMARK(BM_adxWilder)->VELMORANT_BARS;
BENCHMARK(BM_averageDollarVolume)->VELMORANT_BARS;
BENCHMARK(BM_highestHigh)->VELMORANT_BARS;
BENCHMARK(BM_periodCloses)->VELMORANT_BARS;
BENCHMARK(BM_recordByKernels)->VELMORANT_BARS;
BENCHMARK(BM_recordSinglePass)->VELMORANT_BARS;

}  // namespace
