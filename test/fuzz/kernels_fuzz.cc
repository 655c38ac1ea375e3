// libFuzzer target for the numeric kernels: emaSeries, rsiWilder, adxWilder,
// averageDollarVolume, highestHigh and momentumScore (at a bar it may read),
// over arrays of exactly the given length with any doubles and any 32-bit
// period or window.
//
// Input: a kernel selector, a period, a layout byte, then the values (one
// byte each from a small table, or full doubles).
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fuzz_input.h"
#include "indicators/indicators.h"

using namespace velmorant;
using namespace velmorant_fuzz;

namespace {

// Values for the compact layout: one byte gives one price, so a few hundred
// bytes make the 253 bars the momentum score needs.
double compactValue(std::uint8_t b) {
  switch (b) {
    case 0: return std::nan("");
    case 1: return INFINITY;
    case 2: return -INFINITY;
    case 3: return 0.0;
    case 4: return -0.0;
    case 5: return -1.0;
    case 6: return 1e300;
    case 7: return 5e-324;
    default: return 1.0 + static_cast<double>(b) / 16.0;
  }
}

std::vector<double> readValues(FuzzInput& in) {
  std::vector<double> values;
  const bool compact = (in.byte() & 1) != 0;
  while (!in.empty()) values.push_back(compact ? compactValue(in.byte()) : in.value());
  return values;
}

// The first `count` values again, in a block of exactly that size.
ExactArray<double> exact(const std::vector<double>& values, std::size_t from, std::size_t count) {
  ExactArray<double> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = values[from + i];
  return out;
}

bool isRsi(double r) { return std::isnan(r) || (r >= 0.0 && r <= 100.0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::uint8_t kernel = in.byte() % 6;
  const std::int32_t period = in.period(14);
  const std::int32_t second = in.period(0);
  const std::vector<double> values = readValues(in);
  const std::size_t total = values.size();

  switch (kernel) {
    case 0: {
      ExactArray<double> v = exact(values, 0, total);
      const double e = emaSeries(v.data(), static_cast<std::int32_t>(total), period);
      if (total == 0) FUZZ_CHECK(std::isnan(e));
      // A count beyond what the caller passes must not matter: count 0 and
      // negative counts read nothing.
      FUZZ_CHECK(std::isnan(emaSeries(v.data(), second < 0 ? second : 0, period)));
      break;
    }
    case 1: {
      ExactArray<double> v = exact(values, 0, total);
      const auto count = static_cast<std::int32_t>(total);
      const double r = rsiWilder(v.data(), count, period);
      FUZZ_CHECK(isRsi(r));
      if (period < 1 || period >= count) FUZZ_CHECK(std::isnan(r));
      break;
    }
    case 2: {
      const std::size_t count = total / 3;
      ExactArray<double> high = exact(values, 0, count);
      ExactArray<double> low = exact(values, count, count);
      ExactArray<double> close = exact(values, 2 * count, count);
      const double adx = adxWilder(high.data(), low.data(), close.data(), static_cast<std::int32_t>(count), period);
      if (count < 2) FUZZ_CHECK(std::isnan(adx));
      break;
    }
    case 3: {
      const std::size_t count = total / 2;
      ExactArray<double> close = exact(values, 0, count);
      ExactArray<double> volume = exact(values, count, count);
      const auto n = static_cast<std::int32_t>(count);
      const double adv = averageDollarVolume(close.data(), volume.data(), n, period);
      // An empty window divides 0 by 0; a negative one divides +0 by it.
      const std::int32_t width = period < n ? period : n;
      if (width == 0) FUZZ_CHECK(std::isnan(adv));
      if (width < 0) FUZZ_CHECK(std::bit_cast<std::uint64_t>(adv) == std::bit_cast<std::uint64_t>(-0.0));
      break;
    }
    case 4: {
      ExactArray<double> high = exact(values, 0, total);
      const auto count = static_cast<std::int32_t>(total);
      const HighestHigh h = highestHigh(high.data(), count, period);
      const std::int64_t width = period < count ? period : count;
      const std::int64_t start = static_cast<std::int64_t>(count) - width;
      FUZZ_CHECK(std::isfinite(h.index) && h.index == std::floor(h.index));
      if (width <= 0 || !(h.value > HIGH_FLOOR)) {
        FUZZ_CHECK(h.value == HIGH_FLOOR);
        FUZZ_CHECK(h.index == static_cast<double>(start));
      } else {
        const auto at = static_cast<std::int64_t>(h.index);
        FUZZ_CHECK(at >= start && at < count);
        FUZZ_CHECK(sameValue(high[static_cast<std::size_t>(at)], h.value));
      }
      break;
    }
    default: {
      // Any bar from the 253rd on may be scored; it reads back 252 bars.
      if (total < static_cast<std::size_t>(MOMENTUM_REACH) + 1) break;
      ExactArray<double> close = exact(values, 0, total);
      const std::uint32_t span = static_cast<std::uint32_t>(total) - static_cast<std::uint32_t>(MOMENTUM_REACH);
      const auto k = static_cast<std::int32_t>(static_cast<std::uint32_t>(period) % span) + MOMENTUM_REACH;
      const double score = momentumScore(close.data(), k);
      (void)score;
      break;
    }
  }
  return 0;
}
