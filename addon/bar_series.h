// The decoded bar arrays a record is evaluated from, and how an evaluation
// ends; free of Node-API so that tests and benchmarks can use them directly.
#pragma once

#include <cstdint>

namespace velmorant {

struct BarSeries {
  const std::int32_t* dates;
  const double* high;
  const double* low;
  const double* close;
  const double* volume;
  std::int32_t n;  // bars; every array holds at least n elements
};

enum class EvaluateStatus { done, outOfMemory };

}  // namespace velmorant
