// Deterministic daily bar series for the benchmarks.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "calendar/period_closes.h"

namespace velmorant::bench {

struct Series {
  std::vector<std::int32_t> dates;
  std::vector<double> high, low, close, volume;
};

// A random walk over weekdays starting on Friday 1990-01-05.
inline Series makeSeries(std::int32_t bars, std::uint64_t seed) {
  Series s;
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> step(0.0004, 0.018);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The date parts are advanced by hand alongside the day count, so each date stays YYYYMMDD
  // without converting the day count back.
  std::int32_t y = 1990, m = 1, d = 5;
  std::int64_t days = daysFromCivil(y, m, d);
  const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  double price = 50.0;
  for (std::int32_t i = 0; i < bars; ++i) {
    s.dates.push_back(y * 10000 + m * 100 + d);
    price *= 1.0 + step(rng);
    s.close.push_back(price);
    // High and low lie within 1% above and below the close, so every bar has low <= close <= high.
    s.high.push_back(price * (1.0 + 0.01 * unit(rng)));
    s.low.push_back(price * (1.0 - 0.01 * unit(rng)));
    s.volume.push_back(1e6 * (0.5 + unit(rng)));
    do {  // next weekday
      ++days;
      const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      if (++d > monthDays[m - 1] + (m == 2 && leap ? 1 : 0)) {
        d = 1;
        if (++m > 12) {
          m = 1;
          ++y;
        }
      }
    } while ((days + 4) % 7 == 6 || (days + 4) % 7 == 0);  // 1970-01-01 was a Thursday
  }
  return s;
}

}  // namespace velmorant::bench
