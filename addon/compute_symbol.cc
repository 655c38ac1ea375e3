// computeSymbol(dates, high, low, close, volume, params): argument decoding
// and validation, then the record.
#include "addon/arguments.h"
#include "addon/entries.h"
#include "addon/evaluate_record.h"
#include "addon/pack_symbol_record.h"
#include "addon/symbol_record.h"

namespace velmorant {

napi_value computeSymbolEntry(napi_env env, napi_callback_info info) {
  napi_value argv[6];
  // Extra arguments are ignored; fewer than six throw before any handle is inspected.
  if (readArguments(env, info, 6, argv) < 6) {
    napi_throw_type_error(env, nullptr, "computeSymbol expects 6 arguments");
    return nullptr;
  }
  TypedArrayView dates{};
  if (!typedArrayOf(env, argv[0], napi_int32_array, dates)) {
    napi_throw_type_error(env, nullptr, "dates must be Int32Array");
    return nullptr;
  }
  prefetchEnds(dates, sizeof(std::int32_t));
  TypedArrayView prices[4]{};  // high, low, close, volume
  for (int k = 0; k < 4; ++k) {
    if (!typedArrayOf(env, argv[1 + k], napi_float64_array, prices[k])) {
      napi_throw_type_error(env, nullptr, "high/low/close/volume must be Float64Array");
      return nullptr;
    }
    prefetchEnds(prices[k], sizeof(double));
  }
  TypedArrayView params{};
  // Only the first PARAM_COUNT elements matter, since the evaluation reads params by fixed slot
  // positions; a longer array passes and a shorter one throws.
  if (!typedArrayOf(env, argv[5], napi_int32_array, params) || params.length < PARAM_COUNT) {
    napi_throw_type_error(env, nullptr, "params must be Int32Array");
    return nullptr;
  }
  // The bar count comes from dates alone, capped to 32 bits; the price arrays may be longer and
  // their extra elements are never read, e.g. 300 dates with a 310-element close give n = 300.
  const std::int32_t n = elementCount(dates.length);
  for (const TypedArrayView& p : prices) {
    if (p.length < static_cast<std::size_t>(n)) {
      napi_throw_type_error(env, nullptr, "array length mismatch");
      return nullptr;
    }
  }

  const BarSeries bars{static_cast<const std::int32_t*>(dates.data), static_cast<const double*>(prices[0].data),
                       static_cast<const double*>(prices[1].data),   static_cast<const double*>(prices[2].data),
                       static_cast<const double*>(prices[3].data),   n};
  // Filled in place by evaluateRecord; on outOfMemory it is incomplete and is discarded.
  double record[RECORD_SLOTS];
  // A failed history gate still ends as done, so a short or badly priced series yields a record
  // whose status slot tells why.
  if (evaluateRecord(bars, static_cast<const std::int32_t*>(params.data), record) == EvaluateStatus::outOfMemory) {
    napi_throw_error(env, nullptr, "computeSymbol: out of memory while building the weekly and monthly closes");
    return nullptr;
  }
  return packSymbolRecord(env, record);
}

}  // namespace velmorant
