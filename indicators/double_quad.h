// Four doubles that go through the same operations, lane by lane, each lane
// rounded exactly as the scalar operation would round it.
//
// On x86-64 the quad is a 32-byte vector: one AVX instruction per
// operation where the processor has AVX, two SSE2 instructions otherwise.
// Elsewhere, and in the scalar build (VELMORANT_SCALAR), it is a plain struct
// whose operators work on one lane after the other, as DoublePair does.
#pragma once

namespace velmorant {

#if defined(__x86_64__) && !defined(VELMORANT_SCALAR)

typedef double DoubleQuad __attribute__((vector_size(32)));

inline DoubleQuad makeQuad(double a, double b, double c, double d) { return DoubleQuad{a, b, c, d}; }
inline double laneOf(DoubleQuad q, int k) { return q[k]; }

#else

struct DoubleQuad {
  double lane[4];
};

inline DoubleQuad makeQuad(double a, double b, double c, double d) { return DoubleQuad{{a, b, c, d}}; }
inline double laneOf(DoubleQuad q, int k) { return q.lane[k]; }

#define VELMORANT_QUAD_OPERATOR(op)                                                                   \
  inline DoubleQuad operator op(DoubleQuad x, DoubleQuad y) {                                        \
    return DoubleQuad{{x.lane[0] op y.lane[0], x.lane[1] op y.lane[1], x.lane[2] op y.lane[2], x.lane[3] op y.lane[3]}}; \
  }
VELMORANT_QUAD_OPERATOR(+)
VELMORANT_QUAD_OPERATOR(*)
VELMORANT_QUAD_OPERATOR(/)
#undef VELMORANT_QUAD_OPERATOR

// Each lane times the same scalar.
inline DoubleQuad operator*(DoubleQuad x, double y) {
  return DoubleQuad{{x.lane[0] * y, x.lane[1] * y, x.lane[2] * y, x.lane[3] * y}};
}

#endif

inline DoubleQuad allLanes(double value) { return makeQuad(value, value, value, value); }

}  // namespace velmorant
