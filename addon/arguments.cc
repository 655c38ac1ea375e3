/*
 * Decodes Node-API call arguments: one helper copies up to a fixed number of argument handles into
 * a caller's array, and the other checks a value's typed-array element type and exposes its data
 * and element count.
 */
#include "addon/arguments.h"

namespace velmorant {

std::size_t readArguments(napi_env env, napi_callback_info info, std::size_t capacity, napi_value* argv) {
  std::size_t argc = capacity;
  for (std::size_t i = 0; i < capacity; ++i) argv[i] = nullptr;
  if (napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr) != napi_ok) return 0;
  // This may exceed capacity, since it counts every argument that was passed.
  return argc;
}

bool typedArrayOf(napi_env env, napi_value value, napi_typedarray_type type, TypedArrayView& view) {
  bool isTypedArray = false;
  if (napi_is_typedarray(env, value, &isTypedArray) != napi_ok || !isTypedArray) return false;
  napi_typedarray_type actual = napi_int8_array;
  std::size_t length = 0;
  void* data = nullptr;
  if (napi_get_typedarray_info(env, value, &actual, &length, &data, nullptr, nullptr) != napi_ok) return false;
  if (actual != type) return false;
  // A view over a detached buffer has no memory behind it: treat it as empty.
  view.data = data;
  view.length = data == nullptr ? 0 : length;
  return true;
}

}  // namespace velmorant
