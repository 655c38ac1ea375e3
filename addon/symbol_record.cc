// packSymbolRecord: the finished record as a new Float64Array.
#include "addon/pack_symbol_record.h"

#include <cstring>

#include "addon/symbol_record.h"

namespace velmorant {

// Copies all RECORD_SLOTS doubles (128 bytes) from slots into a new ArrayBuffer and views them as
// a Float64Array from offset 0, so slots must hold at least RECORD_SLOTS values.
napi_value packSymbolRecord(napi_env env, const double* slots) {
  constexpr std::size_t bytes = sizeof(double) * RECORD_SLOTS;
  void* data = nullptr;
  napi_value buffer = nullptr;
  // If either Node-API call fails, nullptr is returned instead of an array.
  if (napi_create_arraybuffer(env, bytes, &data, &buffer) != napi_ok || data == nullptr || buffer == nullptr) {
    return nullptr;
  }
  std::memcpy(data, slots, bytes);
  napi_value array = nullptr;
  if (napi_create_typedarray(env, napi_float64_array, RECORD_SLOTS, buffer, 0, &array) != napi_ok) {
    return nullptr;
  }
  return array;
}

}  // namespace velmorant
