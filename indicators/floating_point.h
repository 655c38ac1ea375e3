// The NaN that marks a missing value, and a guard against floating-point
// modes that would change results.
//
// Every kernel is written in its exact evaluation order; the build uses
// -ffp-contract=off so that no product and sum are fused into one rounding.
#pragma once

#include <limits>

// Value-changing floating-point modes would break the exact evaluation order
// (and -ffast-math also flushes subnormals for the whole process).
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "velmorant must be compiled without -ffast-math and its value-changing parts"
#endif

namespace velmorant {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace velmorant
