// Argument decoding shared by the entry points.
#pragma once

#include <cstddef>
#include <cstdint>

#include <node_api.h>

namespace velmorant {

// Reads up to `capacity` arguments into argv and returns how many were
// passed. A failed query counts as no arguments at all, so no unfilled handle
// is ever used.
std::size_t readArguments(napi_env env, napi_callback_info info, std::size_t capacity, napi_value* argv);

struct TypedArrayView {
  const void* data;
  std::size_t length;  // elements
};

// True when `value` is a typed array of element type `type`; fills `view`.
bool typedArrayOf(napi_env env, napi_value value, napi_typedarray_type type, TypedArrayView& view);

// Asks for the first and the last cache line of the array as soon as its
// address is known. The bar arrays usually come from memory, each on pages of
// its own; the evaluation starts at their first and last bars, and these
// misses and page walks then overlap with the decoding of the next argument
// instead of waiting one after the other. A hint only: nothing is read.
inline void prefetchEnds(const TypedArrayView& view, std::size_t elementSize) {
  if (view.data == nullptr || view.length == 0) return;
  __builtin_prefetch(view.data);
  __builtin_prefetch(static_cast<const char*>(view.data) + (view.length - 1) * elementSize);
}

// Element counts are signed 32-bit in the kernels. Arrays of 2^31 elements or
// more are outside the design; their count is capped, so only elements that
// exist are ever read.
inline std::int32_t elementCount(std::size_t length) {
  constexpr std::size_t cap = 0x7fffffff;
  return static_cast<std::int32_t>(length < cap ? length : cap);
}

}  // namespace velmorant
