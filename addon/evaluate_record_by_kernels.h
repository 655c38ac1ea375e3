// The symbol record computed kernel by kernel, one pass per indicator: the
// plain reference form that the module's single pass must match bit for bit.
// Built as a library of its own that only the tests, benchmarks and fuzzers
// link; the module does not contain it.
#pragma once

#include <cstdint>

#include "addon/bar_series.h"

namespace velmorant {

// Same contract as evaluateRecord.
EvaluateStatus evaluateRecordByKernels(const BarSeries& bars, const std::int32_t* params, double* record);

}  // namespace velmorant
