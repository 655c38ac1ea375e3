// scanRows(bytes, from, to, roles, plan, state, ticker, lines, dates,
//          symbolIds, open, high, low, close, volume): the bar-file reader's
// fast path over one chunk of bytes (reader/row_scan.h), the one function
// of velmorant_rows.node. Used by the screener's reader (lib/screen/
// fast-rows.js), not part of the package's public interface.
//
//   roles     Uint8Array, the role of each header column (ColumnRole)
//   plan      Int32Array [width, needed, delimiter, decimalComma, adjusted,
//             latestDay]
//   state     Int32Array [rows, line, tickerId, tickerLength, stop]: rows
//             already in the columns and the last line's number, updated;
//             the ticker of the last row is ticker[0, tickerLength), none
//             when tickerLength is -1; stop is set to 0 (end), 1 (columns
//             full) or 2 (line handed back)
//   columns   Int32Array lines, dates, symbolIds (or null); Float64Array
//             open (or null), high, low, close, volume
// Returns the offset of the first line not read.
#include <algorithm>
#include <cmath>

#include "addon/arguments.h"
#include "rows_addon/entries.h"
#include "reader/row_scan.h"

namespace velmorant {

namespace {

constexpr std::size_t ARGUMENT_COUNT = 15;
constexpr std::size_t PLAN_FIELDS = 6;
constexpr std::size_t STATE_FIELDS = 5;

napi_value fail(napi_env env, const char* message) {
  napi_throw_type_error(env, nullptr, message);
  return nullptr;
}

// An integer offset in [0, limit].
bool offsetOf(napi_env env, napi_value value, std::size_t limit, std::size_t& offset) {
  double v = 0;
  if (napi_get_value_double(env, value, &v) != napi_ok || !(v >= 0) || v > static_cast<double>(limit) ||
      std::floor(v) != v) {
    return false;
  }
  offset = static_cast<std::size_t>(v);
  return true;
}

bool isNull(napi_env env, napi_value value) {
  napi_valuetype type = napi_undefined;
  return napi_typeof(env, value, &type) == napi_ok && (type == napi_null || type == napi_undefined);
}

// A column array of `type`, or none when `optional` and null is given.
bool columnOf(napi_env env, napi_value value, napi_typedarray_type type, bool optional, TypedArrayView& view) {
  view = {nullptr, 0};
  if (optional && isNull(env, value)) return true;
  return typedArrayOf(env, value, type, view) && view.data != nullptr;
}

}  // namespace

napi_value scanRowsEntry(napi_env env, napi_callback_info info) {
  napi_value argv[ARGUMENT_COUNT];
  if (readArguments(env, info, ARGUMENT_COUNT, argv) < ARGUMENT_COUNT) return fail(env, "scanRows expects 15 arguments");
  TypedArrayView bytes{};
  if (!typedArrayOf(env, argv[0], napi_uint8_array, bytes)) return fail(env, "bytes must be Uint8Array");
  std::size_t from = 0;
  std::size_t to = 0;
  if (!offsetOf(env, argv[1], bytes.length, from) || !offsetOf(env, argv[2], bytes.length, to) || from > to) {
    return fail(env, "from and to must be offsets into bytes, from <= to");
  }
  TypedArrayView roles{};
  TypedArrayView planValues{};
  TypedArrayView stateValues{};
  TypedArrayView ticker{};
  if (!typedArrayOf(env, argv[3], napi_uint8_array, roles)) return fail(env, "roles must be Uint8Array");
  if (!typedArrayOf(env, argv[4], napi_int32_array, planValues) || planValues.length < PLAN_FIELDS) {
    return fail(env, "plan must be Int32Array(6)");
  }
  if (!typedArrayOf(env, argv[5], napi_int32_array, stateValues) || stateValues.length < STATE_FIELDS) {
    return fail(env, "state must be Int32Array(5)");
  }
  if (!typedArrayOf(env, argv[6], napi_uint8_array, ticker)) return fail(env, "ticker must be Uint8Array");

  const auto* roleBytes = static_cast<const std::uint8_t*>(roles.data);
  for (std::size_t k = 0; k < roles.length; ++k) {
    if (roleBytes[k] >= COLUMN_ROLE_COUNT) return fail(env, "roles holds an unknown role");
  }
  const auto* planInts = static_cast<const std::int32_t*>(planValues.data);
  auto* stateInts = static_cast<std::int32_t*>(const_cast<void*>(stateValues.data));
  const RowPlan plan{reinterpret_cast<const ColumnRole*>(roleBytes),
                     std::clamp(planInts[0], 0, elementCount(roles.length)),
                     planInts[1],
                     static_cast<unsigned char>(planInts[2]),
                     planInts[3] != 0,
                     planInts[4] != 0,
                     planInts[5]};

  TypedArrayView lines{};
  TypedArrayView dates{};
  TypedArrayView symbolIds{};
  TypedArrayView prices[5]{};  // open, high, low, close, volume
  if (!columnOf(env, argv[7], napi_int32_array, false, lines) || !columnOf(env, argv[8], napi_int32_array, false, dates) ||
      !columnOf(env, argv[9], napi_int32_array, true, symbolIds)) {
    return fail(env, "lines, dates and symbolIds must be Int32Array (symbolIds may be null)");
  }
  for (int k = 0; k < 5; ++k) {
    if (!columnOf(env, argv[10 + k], napi_float64_array, k == 0, prices[k])) {
      return fail(env, "open, high, low, close and volume must be Float64Array (open may be null)");
    }
  }
  bool hasTickerRole = false;
  bool hasOpenRole = false;
  for (std::int32_t k = 0; k < plan.width; ++k) {
    hasTickerRole = hasTickerRole || plan.roles[k] == ColumnRole::Ticker;
    hasOpenRole = hasOpenRole || plan.roles[k] == ColumnRole::Open;
  }
  if (hasTickerRole && symbolIds.data == nullptr) return fail(env, "a ticker column needs symbolIds");
  if (hasOpenRole && prices[0].data == nullptr) return fail(env, "an open column needs open");

  // The columns are written while the bytes are read: memory shared with
  // the bytes could overwrite the line end the reader stops at.
  const auto* bytesStart = static_cast<const unsigned char*>(bytes.data);
  auto overlapsBytes = [&](const TypedArrayView& view, std::size_t elementSize) {
    if (view.data == nullptr || bytesStart == nullptr) return false;
    const auto* start = static_cast<const unsigned char*>(view.data);
    return start < bytesStart + bytes.length && bytesStart < start + view.length * elementSize;
  };
  bool shared = overlapsBytes(lines, 4) || overlapsBytes(dates, 4) || overlapsBytes(symbolIds, 4);
  for (const TypedArrayView& column : prices) shared = shared || overlapsBytes(column, 8);
  if (shared) return fail(env, "the columns must not share memory with bytes");

  std::size_t capacity = std::min(lines.length, dates.length);
  if (symbolIds.data != nullptr) capacity = std::min(capacity, symbolIds.length);
  for (const TypedArrayView& column : prices) {
    if (column.data != nullptr) capacity = std::min(capacity, column.length);
  }
  if (stateInts[0] < 0 || static_cast<std::size_t>(stateInts[0]) > capacity) {
    return fail(env, "state rows must lie within the columns");
  }
  const std::int32_t tickerLength = stateInts[3];
  if (tickerLength > 0 && static_cast<std::size_t>(tickerLength) > ticker.length) {
    return fail(env, "state ticker length exceeds ticker");
  }
  auto column = [](const TypedArrayView& view) { return const_cast<void*>(view.data); };
  const RowColumns columns{static_cast<std::int32_t*>(column(lines)),  static_cast<std::int32_t*>(column(dates)),
                           static_cast<std::int32_t*>(column(symbolIds)), static_cast<double*>(column(prices[0])),
                           static_cast<double*>(column(prices[1])),  static_cast<double*>(column(prices[2])),
                           static_cast<double*>(column(prices[3])),  static_cast<double*>(column(prices[4])),
                           capacity};
  RowScanState state{static_cast<std::size_t>(stateInts[0]),
                     stateInts[1],
                     static_cast<const unsigned char*>(ticker.data),
                     tickerLength > 0 ? static_cast<std::size_t>(tickerLength) : 0,
                     tickerLength >= 0 && (tickerLength == 0 || ticker.data != nullptr),
                     stateInts[2]};
  const RowScanResult result = scanRows(static_cast<const unsigned char*>(bytes.data), from, to, plan, columns, state);
  stateInts[0] = static_cast<std::int32_t>(state.rows);
  stateInts[1] = state.line;
  stateInts[4] = static_cast<std::int32_t>(result.stop);

  napi_value position = nullptr;
  if (napi_create_double(env, static_cast<double>(result.position), &position) != napi_ok) return nullptr;
  return position;
}

}  // namespace velmorant
