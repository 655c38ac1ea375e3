// Exponential moving average, seeded with the first value:
//   alpha = 2 / (period + 1), beta = 1 - alpha, e = alpha * x + beta * e.
#pragma once

#include <cstdint>

#include "indicators/double_quad.h"
#include "indicators/floating_point.h"

namespace velmorant {

// The state is written for any value type with lane-wise * and +: a double,
// or a quad of doubles so that several averages of the same series advance
// together.
template <typename T>
struct EmaStateOf {
  T alpha;
  T beta;
  T value;
};
using EmaState = EmaStateOf<double>;
using EmaQuadState = EmaStateOf<DoubleQuad>;

inline EmaState emaStart(double first, std::int32_t period) {
  const double alpha = 2.0 / (static_cast<double>(period) + 1.0);
  return EmaState{alpha, 1.0 - alpha, first};
}

// Three averages of one series in the first three lanes, with periodA,
// periodB and periodC; the fourth lane repeats the third and is never read.
inline EmaQuadState emaTripleStart(double first, std::int32_t periodA, std::int32_t periodB, std::int32_t periodC) {
  const EmaState a = emaStart(first, periodA);
  const EmaState b = emaStart(first, periodB);
  const EmaState c = emaStart(first, periodC);
  return EmaQuadState{makeQuad(a.alpha, b.alpha, c.alpha, c.alpha), makeQuad(a.beta, b.beta, c.beta, c.beta),
                      allLanes(first)};
}

template <typename T>
inline void emaStep(EmaStateOf<T>& s, const T& x) {
  s.value = s.alpha * x + s.beta * s.value;
}

// Every lane of a quad with the same new value. The lanes are multiplied by
// the scalar itself rather than by a quad built from it: built inside a
// helper, a quad costs two shuffles even where one broadcast instruction
// would do, while the scalar operand is broadcast where the step is inlined.
inline void emaStep(EmaQuadState& s, double x) { s.value = s.alpha * x + s.beta * s.value; }

// Last EMA value of values[0..count); NaN when count <= 0. The period is used
// as given (0 and negative periods run through the same arithmetic).
double emaSeries(const double* values, std::int32_t count, std::int32_t period);

}  // namespace velmorant
