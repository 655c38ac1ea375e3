// Nanoseconds per bar of each kernel and of the whole record, at 500, 5,000
// and 50,000 bars. Items processed are bars, so "items_per_second" inverts to
// the cost per bar.
//
// BM_recordSinglePass runs over one series again and again, so its bars stay
// in the cache; BM_recordUniverse runs over a universe of series about 36 MB
// in all, one after the other, as a screener does, so every series comes
// from memory.
#include <benchmark/benchmark.h>

#include <vector>

#include "addon/evaluate_record.h"
#include "addon/evaluate_record_by_kernels.h"
#include "addon/symbol_record.h"
#include "bench/series.h"
#include "calendar/period_closes.h"
#include "indicators/indicators.h"

namespace {

using velmorant::bench::makeSeries;
using velmorant::bench::Series;

// Each series is built once, on first use, with the fixed seeds 1, 2 and 3, so every run measures
// the same bars; any size other than 500 or 5000 gets the 50,000-bar series.
const Series& seriesOf(std::int64_t bars) {
  static Series s500 = makeSeries(500, 1), s5000 = makeSeries(5000, 2), s50000 = makeSeries(50000, 3);
  return bars == 500 ? s500 : bars == 5000 ? s5000 : s50000;
}

// Points into the vectors of s without copying them, so s must outlive the view; the count comes
// from dates because makeSeries pushes one value to every vector per bar.
velmorant::BarSeries barsOf(const Series& s) {
  return velmorant::BarSeries{s.dates.data(), s.high.data(), s.low.data(), s.close.data(), s.volume.data(),
                              static_cast<std::int32_t>(s.dates.size())};
}

// Runs body once per iteration on the series sized by the benchmark argument, and DoNotOptimize
// keeps its result from being discarded; the counter is a rate over iterations times bars, and
// inverting it gives the time per bar.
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
  // The window is the whole series, so every bar enters the average.
  perBar(st, [](const Series& s) {
    return velmorant::averageDollarVolume(s.close.data(), s.volume.data(), countOf(s), countOf(s));
  });
}
void BM_highestHigh(benchmark::State& st) {
  perBar(st, [](const Series& s) { return velmorant::highestHigh(s.high.data(), countOf(s), countOf(s)).value; });
}
void BM_periodCloses(benchmark::State& st) {
  // The series are fresh in every iteration, so each starts empty; weeklyReserve asks for 127
  // slots at 500 bars, which fit inline, but 1,252 at 5,000 bars and 12,502 at 50,000 exceed 1024,
  // so heap growth is timed as well.
  perBar(st, [](const Series& s) {
    velmorant::WeeklyCloses weekly;
    velmorant::MonthlyCloses monthly;
    velmorant::periodCloses(s.dates.data(), s.close.data(), countOf(s), weekly, monthly);
    return weekly.size() + monthly.size();
  });
}
void BM_recordByKernels(benchmark::State& st) {
  perBar(st, [](const Series& s) {
    double record[velmorant::RECORD_SLOTS];
    velmorant::evaluateRecordByKernels(barsOf(s), velmorant::DEFAULT_PARAMS, record);
    return record[velmorant::SLOT_ADX];
  });
}
void BM_recordSinglePass(benchmark::State& st) {
  perBar(st, [](const Series& s) {
    double record[velmorant::RECORD_SLOTS];
    velmorant::evaluateRecord(barsOf(s), velmorant::DEFAULT_PARAMS, record);
    return record[velmorant::SLOT_ADX];
  });
}

// About 36 MB of bars in all (36 bytes a bar), so that no series is still
// cached when its turn comes again.
const std::vector<Series>& universeOf(std::int64_t bars) {
  // Each universe is built on its first call and kept; there are 1,000,000 / bars symbols, so
  // 2,000 series of 500 bars or 200 of 5,000, a million bars either way, seeded from 100 upward.
  static std::vector<Series> u500, u5000;
  std::vector<Series>& u = bars == 500 ? u500 : u5000;
  if (u.empty()) {
    const std::int64_t symbols = 1000000 / bars;
    for (std::int64_t k = 0; k < symbols; ++k) u.push_back(makeSeries(static_cast<std::int32_t>(bars), 100 + static_cast<std::uint64_t>(k)));
  }
  return u;
}

void BM_recordUniverse(benchmark::State& state) {
  const std::vector<Series>& u = universeOf(state.range(0));
  std::size_t next = 0;
  for (auto _ : state) {
    double record[velmorant::RECORD_SLOTS];
    velmorant::evaluateRecord(barsOf(u[next]), velmorant::DEFAULT_PARAMS, record);
    benchmark::DoNotOptimize(record[velmorant::SLOT_ADX]);
    // After the last series it wraps to the first, so iterations cycle through the universe in
    // order.
    next = next + 1 == u.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns/bar"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
// The universe runs only at 500 and 5,000 bars, the two sizes for which universeOf keeps a store.
BENCHMARK(BM_recordUniverse)->Arg(500)->Arg(5000);

}  // namespace
