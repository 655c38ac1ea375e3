// The fast path of the bar-file reader: lines of plain delimited text turned
// straight into bar columns, without decoding text.
//
// It takes only the lines whose outcome is plain: every field it reads is a
// plain unsigned decimal (at most 15 digits, one decimal separator), a date
// written YYYY-MM-DD or YYYYMMDD that names a real day no later than the
// plan's last day, a daily period, and the ticker of the row before. At the
// first line that is anything else (a missing day, a sign, an exponent, a
// blank line, a field count off, a new ticker) it stops at that line's start
// and hands it back, so the caller's general reader gives it its one
// meaning, value or error message. A number it takes is the correctly
// rounded double of the text: an integer of at most 15 digits divided by an
// exact power of ten.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmorant {

// What each column of a line holds for the reader.
enum class ColumnRole : std::uint8_t {
  Ignored = 0,
  Date = 1,
  Open = 2,
  High = 3,
  Low = 4,
  Close = 5,
  AdjClose = 6,
  Volume = 7,
  Ticker = 8,
  Period = 9,
};
inline constexpr std::uint8_t COLUMN_ROLE_COUNT = 10;

// The longest line the fast path takes; a longer one is handed back.
inline constexpr std::size_t MAX_FAST_LINE_BYTES = 64 * 1024;

struct RowPlan {
  const ColumnRole* roles;  // one per column of the header, `width` of them
  std::int32_t width;       // columns in the header
  std::int32_t needed;      // fields a line needs: the last role column + 1
  unsigned char delimiter;
  bool decimalComma;  // a comma separates decimals, a point is handed back
  bool adjusted;      // prices scaled by Adj Close / Close
  std::int32_t latestDay;  // the last date a bar may carry, YYYYMMDD
};

// Where the bars go: `capacity` rows in each column. `symbolIds` is used
// when the plan has a ticker column and `open` when it reads open prices.
struct RowColumns {
  std::int32_t* lines;
  std::int32_t* dates;
  std::int32_t* symbolIds;
  double* open;
  double* high;
  double* low;
  double* close;
  double* volume;
  std::size_t capacity;
};

struct RowScanState {
  std::size_t rows;   // rows already in the columns; rows are added after them
  std::int32_t line;  // number of the last line read
  // The ticker of the last row and its id: a line with the same ticker
  // bytes takes this id; any other ticker is handed back.
  const unsigned char* ticker;
  std::size_t tickerLength;
  bool tickerKnown;
  std::int32_t tickerId;
};

enum class RowScanStop : std::uint8_t {
  End,       // every line up to `to` was read
  Full,      // the columns are full
  HandedBack // the line at `position` is not one the fast path takes
};

struct RowScanResult {
  std::size_t position;  // the start of the first line not read
  RowScanStop stop;
};

// Reads the lines of b[from, to), which must end with a line end (LF, CR or
// CRLF; otherwise only the lines up to the last line end are read). Never
// reads outside b[from, to).
RowScanResult scanRows(const unsigned char* b, std::size_t from, std::size_t to, const RowPlan& plan,
                       const RowColumns& columns, RowScanState& state);

// The same, splitting every line byte by byte: what builds without the
// word-at-a-time splitter (non-x86-64, the scalar build) always do. Tests
// hold the two to the same results.
RowScanResult scanRowsBytewise(const unsigned char* b, std::size_t from, std::size_t to, const RowPlan& plan,
                               const RowColumns& columns, RowScanState& state);

}  // namespace velmorant
