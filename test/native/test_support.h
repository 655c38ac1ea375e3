// Shared helpers for the native tests: exact double comparison, a seeded
// generator with platform-independent draws, and a small civil calendar used
// to build dated bar series without going through the code under test.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace velmorant_test {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Inf = std::numeric_limits<double>::infinity();
inline constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// The exact pattern of the NaN that fills record slots nobody sets.
inline constexpr std::uint64_t QUIET_NAN_BITS = 0x7FF8000000000000ULL;

inline std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

inline std::string describe(double x) {
  char text[96];
  std::snprintf(text, sizeof text, "%.17g (%a, bits 0x%016llx)", x, x, static_cast<unsigned long long>(bitsOf(x)));
  return text;
}

// Equal bit for bit, so +0.0 and -0.0 differ; any NaN matches any NaN.
inline bool sameValue(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return bitsOf(a) == bitsOf(b);
}

inline ::testing::AssertionResult SameDouble(const char* actualText, const char* expectedText, double actual,
                                             double expected) {
  if (sameValue(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actualText << " is " << describe(actual) << "\n"
                                       << expectedText << " is " << describe(expected);
}

inline ::testing::AssertionResult HasBits(const char* actualText, const char* bitsText, double actual,
                                          std::uint64_t bits) {
  if (bitsOf(actual) == bits) return ::testing::AssertionSuccess();
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0x%016llx", static_cast<unsigned long long>(bits));
  return ::testing::AssertionFailure() << actualText << " is " << describe(actual) << ", wanted bits " << wanted << " ("
                                       << bitsText << ")";
}

#define EXPECT_SAME_DOUBLE(actual, expected) EXPECT_PRED_FORMAT2(::velmorant_test::SameDouble, actual, expected)
#define ASSERT_SAME_DOUBLE(actual, expected) ASSERT_PRED_FORMAT2(::velmorant_test::SameDouble, actual, expected)
#define EXPECT_BITS(actual, bits) EXPECT_PRED_FORMAT2(::velmorant_test::HasBits, actual, bits)

// Draws built directly on the 64-bit Mersenne Twister output, whose sequence
// is fixed for a given seed on every platform (the standard distributions
// are not), so a failing case can be reproduced anywhere from its seed.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : engine_(seed) {}

  std::uint64_t next() { return engine_(); }
  // Uniform enough for test data in [0, bound).
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }
  // Inclusive range.
  std::int32_t between(std::int32_t lo, std::int32_t hi) {
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(below(span)));
  }
  // [0, 1) with 53 random bits.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
  bool chance(double p) { return unit() < p; }
  std::int32_t anyInt32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(next())); }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(below(items.size()))];
  }

 private:
  std::mt19937_64 engine_;
};

// ---------------------------------------------------------------------------
// Proleptic Gregorian calendar for test data.

struct Ymd {
  int year;
  int month;
  int day;
};

inline bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

inline int monthLength(int year, int month) {
  static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

inline Ymd nextDay(Ymd d) {
  if (d.day < monthLength(d.year, d.month)) return Ymd{d.year, d.month, d.day + 1};
  if (d.month < 12) return Ymd{d.year, d.month + 1, 1};
  return Ymd{d.year + 1, 1, 1};
}

// 0 = Monday ... 6 = Sunday, by Zeller's congruence (years >= 1).
inline int weekdayOf(Ymd d) {
  int m = d.month;
  int y = d.year;
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  const int k = y % 100;
  const int j = y / 100;
  const int h = (d.day + (13 * (m + 1)) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 = Saturday
  return (h + 5) % 7;
}

inline std::int32_t yyyymmdd(Ymd d) { return d.year * 10000 + d.month * 100 + d.day; }

// `count` consecutive Monday-to-Friday dates, the first on or after `start`.
inline std::vector<Ymd> weekdaysFrom(Ymd start, std::size_t count) {
  std::vector<Ymd> out;
  out.reserve(count);
  for (Ymd d = start; out.size() < count; d = nextDay(d)) {
    if (weekdayOf(d) < 5) out.push_back(d);
  }
  return out;
}

inline std::vector<std::int32_t> encodeDates(const std::vector<Ymd>& days) {
  std::vector<std::int32_t> out;
  out.reserve(days.size());
  for (const Ymd& d : days) out.push_back(yyyymmdd(d));
  return out;
}

}  // namespace velmorant_test
