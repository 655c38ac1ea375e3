// The start shared by every evaluation of the record: the NaN fill, the bar
// count and last index, and the history gate.
#pragma once

#include <cstdint>

#include "addon/bar_series.h"

namespace velmorant {

// Fills `record` (16 slots) with NaN, sets the bar count and last index and
// applies the history gate. When the gate passes, sets the status to OK and
// the last close and returns true; otherwise sets the failing status and
// returns false. `params` holds at least 9 elements.
bool openRecord(const BarSeries& bars, const std::int32_t* params, double* record);

}  // namespace velmorant
