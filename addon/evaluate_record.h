// Evaluation of the symbol record from decoded bar arrays, free of Node-API
// so that tests and benchmarks can call it directly.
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

// Fills `record` (16 slots): NaN everywhere, bar count and last index, the
// history gate's status and, on success, every indicator slot. `params`
// holds at least 9 elements. On outOfMemory the record is incomplete and
// nothing is left allocated.
EvaluateStatus evaluateRecord(const BarSeries& bars, const std::int32_t* params, double* record);

// The same record computed kernel by kernel, one pass per indicator: the
// plain reference form that the single pass must match bit for bit.
EvaluateStatus evaluateRecordByKernels(const BarSeries& bars, const std::int32_t* params, double* record);

// Shared by both evaluations. openRecord fills the NaN record, the bar count
// and last index, applies the history gate and, when it passes, sets the
// status and last close and returns true.
bool openRecord(const BarSeries& bars, const std::int32_t* params, double* record);
// After a passed gate: momentum and, when its window allows, momentumPrior.
void fillMomentum(const BarSeries& bars, const std::int32_t* params, double* record);

}  // namespace velmorant
