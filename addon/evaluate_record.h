// The symbol record from decoded bar arrays, in one forward pass over the
// bars: what computeSymbol runs. Free of Node-API so that tests and
// benchmarks can call it directly.
#pragma once

#include <cstdint>

#include "addon/bar_series.h"

namespace velmorant {

// Fills `record` (16 slots): NaN everywhere, bar count and last index, the
// history gate's status and, on success, every indicator slot. `params`
// holds at least 9 elements. On outOfMemory the record is incomplete and
// nothing is left allocated.
EvaluateStatus evaluateRecord(const BarSeries& bars, const std::int32_t* params, double* record);

}  // namespace velmorant
