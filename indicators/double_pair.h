// Two doubles that go through the same operations, lane by lane, each lane
// rounded exactly as the scalar operation would round it.
//
// On x86-64 the pair is a 16-byte vector (one SSE2/AVX instruction per
// operation). Elsewhere, and in the scalar build (VELMORANT_SCALAR), it is a
// plain struct whose operators work on one lane after the other; the build
// and the tests of that variant check that both give the same bits.
#pragma once

#if defined(__x86_64__) && !defined(VELMORANT_SCALAR)
#include <emmintrin.h>
#endif

namespace velmorant {

#if defined(__x86_64__) && !defined(VELMORANT_SCALAR)

typedef double DoublePair __attribute__((vector_size(16)));
typedef long long DoublePairBits __attribute__((vector_size(16)));

inline DoublePair makePair(double first, double second) { return DoublePair{first, second}; }
inline double firstOf(DoublePair p) { return p[0]; }
inline double secondOf(DoublePair p) { return p[1]; }

// Lane by lane: x where x > y, else +0.0 (a NaN in either keeps +0.0).
inline DoublePair keepAbove(DoublePair x, DoublePair y) {
  return reinterpret_cast<DoublePair>(reinterpret_cast<DoublePairBits>(x) & (x > y));
}

// Lane by lane: x where x > +0.0, else +0.0 (a NaN keeps +0.0), which is
// keepAbove(x, +0.0). MAXPD with +0.0 as its second operand computes exactly
// this in one instruction, where keepAbove takes a compare and a mask.
inline DoublePair keepPositive(DoublePair x) { return _mm_max_pd(x, DoublePair{0.0, 0.0}); }

// {second, first}: one shuffle.
inline DoublePair swapLanes(DoublePair p) { return DoublePair{p[1], p[0]}; }

#else

struct DoublePair {
  double lane[2];
};

inline DoublePair makePair(double first, double second) { return DoublePair{{first, second}}; }
inline double firstOf(DoublePair p) { return p.lane[0]; }
inline double secondOf(DoublePair p) { return p.lane[1]; }

inline DoublePair operator+(DoublePair a, DoublePair b) { return DoublePair{{a.lane[0] + b.lane[0], a.lane[1] + b.lane[1]}}; }
inline DoublePair operator-(DoublePair a, DoublePair b) { return DoublePair{{a.lane[0] - b.lane[0], a.lane[1] - b.lane[1]}}; }
inline DoublePair operator*(DoublePair a, DoublePair b) { return DoublePair{{a.lane[0] * b.lane[0], a.lane[1] * b.lane[1]}}; }
inline DoublePair operator/(DoublePair a, DoublePair b) { return DoublePair{{a.lane[0] / b.lane[0], a.lane[1] / b.lane[1]}}; }

inline DoublePair keepAbove(DoublePair x, DoublePair y) {
  return DoublePair{{x.lane[0] > y.lane[0] ? x.lane[0] : 0.0, x.lane[1] > y.lane[1] ? x.lane[1] : 0.0}};
}

inline DoublePair swapLanes(DoublePair p) { return DoublePair{{p.lane[1], p.lane[0]}}; }

inline DoublePair keepPositive(DoublePair x) {
  return DoublePair{{x.lane[0] > 0.0 ? x.lane[0] : 0.0, x.lane[1] > 0.0 ? x.lane[1] : 0.0}};
}

#endif

inline DoublePair bothLanes(double value) { return makePair(value, value); }

}  // namespace velmorant
