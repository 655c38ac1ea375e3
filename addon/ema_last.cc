// emaLast(values, period): last EMA value of a whole Float64Array.
#include "addon/arguments.h"
#include "addon/entries.h"
#include "indicators/ema.h"

namespace velmorant {

napi_value emaLastEntry(napi_env env, napi_callback_info info) {
  napi_value argv[2];
  if (readArguments(env, info, 2, argv) < 2) {
    napi_throw_type_error(env, nullptr, "emaLast expects 2 arguments");
    return nullptr;
  }
  TypedArrayView values{};
  if (!typedArrayOf(env, argv[0], napi_float64_array, values)) {
    napi_throw_type_error(env, nullptr, "values must be Float64Array");
    return nullptr;
  }
  // Anything that is not a number leaves the period at 0, which becomes 1.
  std::int32_t period = 0;
  if (napi_get_value_int32(env, argv[1], &period) != napi_ok) period = 0;
  if (period <= 0) period = 1;

  const double last = emaSeries(static_cast<const double*>(values.data), elementCount(values.length), period);
  napi_value result = nullptr;
  if (napi_create_double(env, last, &result) != napi_ok) return nullptr;
  return result;
}

}  // namespace velmorant
