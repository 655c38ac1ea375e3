#include "calendar/period_closes.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace velmorant {

std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Months are compared as unsigned, so months 0, 1 and 2 count as January
  // and February of the year before; unsigned arithmetic keeps odd inputs
  // (negative months or days) deterministic and free of overflow.
  const auto m = static_cast<std::uint64_t>(month);
  const auto d = static_cast<std::uint64_t>(day);
  const std::int64_t y = m <= 2 ? year - 1 : year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<std::uint64_t>(y - era * 400);          // [0, 399]
  const std::uint64_t mp = m > 2 ? m - 3 : m + 9;                      // March = 0
  const std::uint64_t doy = (153 * mp + 2) / 5 + d - 1;                // [0, 365]
  const std::uint64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;    // [0, 146096]
  // Summed modulo 2^64: exact for real dates, overflow-free for any other.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(era) * 146097 + doe - 719468);
}

std::int64_t weekKey(std::int32_t date) {
  const DateParts p = splitDate(date);
  return weekKeyFromDays(daysFromCivil(p.year, p.month, p.day));
}

#ifdef VELMORANT_FAULT_INJECTION
namespace {
std::atomic<bool> gFailAllocations{false};
}
void setFailPeriodAllocations(bool fail) { gFailAllocations.store(fail); }
bool failPeriodAllocations() {
  // The module under test has no other way in: the test build also honours
  // an environment switch so that JavaScript tests can reach this path.
  static const bool fromEnvironment = std::getenv("VELMORANT_TEST_FAIL_PERIOD_ALLOC") != nullptr;
  return fromEnvironment || gFailAllocations.load();
}
#endif

template <std::size_t N>
bool CloseSeries<N>::moveTo(std::size_t newCapacity) {
#ifdef VELMORANT_FAULT_INJECTION
  if (failPeriodAllocations()) return false;
#endif
  if (newCapacity > static_cast<std::size_t>(-1) / sizeof(double)) return false;
  auto* block = static_cast<double*>(std::malloc(newCapacity * sizeof(double)));
  if (block == nullptr) return false;
  if (size_ > 0) std::memcpy(block, data_, size_ * sizeof(double));
  releaseHeap();
  data_ = block;
  capacity_ = newCapacity;
  return true;
}

template <std::size_t N>
void CloseSeries<N>::releaseHeap() {
  if (data_ != inline_) std::free(data_);
  data_ = inline_;
}

template class CloseSeries<1024>;
template class CloseSeries<512>;

bool periodCloses(const std::int32_t* dates, const double* close, std::int32_t n, WeeklyCloses& weekly,
                  MonthlyCloses& monthly) {
  if (n <= 0) return true;
  if (!weekly.reserve(weeklyReserve(n)) || !monthly.reserve(monthlyReserve(n))) return false;
  PeriodKeys keys;
  for (std::int32_t l = 0; l < n; ++l) {
    const PeriodOpenings opened = keys.next(dates[l]);
    if (!weekly.put(close[l], !opened.week) || !monthly.put(close[l], !opened.month)) return false;
  }
  return true;
}

}  // namespace velmorant
