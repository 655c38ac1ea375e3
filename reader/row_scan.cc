#include "reader/row_scan.h"

#include <bit>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && !defined(VELMORANT_SCALAR)
#include <emmintrin.h>
#define VELMORANT_WIDE_LINES 1
#endif

namespace velmorant {

namespace {

constexpr unsigned char LF = '\n';
constexpr unsigned char CR = '\r';

// Exact powers of ten. A plain decimal of at most 15 digits is its integer
// mantissa (exact as a double, being below 2^53) divided by one of these,
// and the division rounds the exact quotient correctly: the value Number()
// gives for the text.
constexpr double POW10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::size_t MAX_PLAIN_DIGITS = 15;

inline bool isDigit(unsigned char c) { return static_cast<unsigned char>(c - '0') <= 9; }
inline unsigned digitOf(unsigned char c) { return static_cast<unsigned>(c - '0'); }
inline bool isLineEnd(unsigned char c) { return c == LF || c == CR; }

bool isLeapYear(std::int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The YYYYMMDD key of a real day in years 1 to 9999, 0 for anything else.
std::int32_t dayKey(std::int32_t y, std::int32_t m, std::int32_t d) {
  static constexpr std::int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return 0;
  const std::int32_t last = m == 2 && isLeapYear(y) ? 29 : days[m - 1];
  return d <= last ? y * 10000 + m * 100 + d : 0;
}

// The value of the digits b[from, from + count), all known to be digits.
std::int32_t digitsValue(const unsigned char* b, std::size_t from, std::size_t count) {
  std::int32_t v = 0;
  for (std::size_t i = from; i < from + count; ++i) v = v * 10 + static_cast<std::int32_t>(digitOf(b[i]));
  return v;
}

// The key of a date field b[s, e) written YYYY-MM-DD or YYYYMMDD, 0 when
// it is not one of those or not a real day.
std::int32_t dateField(const unsigned char* b, std::size_t s, std::size_t e) {
  const std::size_t length = e - s;
  for (std::size_t i = s; i < e; ++i) {
    const bool dash = length == 10 && (i == s + 4 || i == s + 7);
    if (dash ? b[i] != '-' : !isDigit(b[i])) return 0;
  }
  if (length == 10) return dayKey(digitsValue(b, s, 4), digitsValue(b, s + 5, 2), digitsValue(b, s + 8, 2));
  if (length == 8) return dayKey(digitsValue(b, s, 4), digitsValue(b, s + 4, 2), digitsValue(b, s + 6, 2));
  return 0;
}

// The value of a plain decimal b[s, e): digits with at most one `point`,
// at least one digit and at most 15. False for anything else.
bool numberField(const unsigned char* b, std::size_t s, std::size_t e, unsigned char point, double& value) {
  std::uint64_t mantissa = 0;
  std::size_t digits = 0;
  std::size_t scale = 0;
  bool afterPoint = false;
  for (std::size_t i = s; i < e; ++i) {
    const unsigned char c = b[i];
    if (isDigit(c)) {
      mantissa = mantissa * 10 + digitOf(c);
      ++digits;
      scale += afterPoint ? 1 : 0;
    } else if (c == point && !afterPoint) {
      afterPoint = true;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > MAX_PLAIN_DIGITS) return false;
  const double whole = static_cast<double>(mantissa);
  value = scale > 0 ? whole / POW10[scale] : whole;
  return true;
}

// What one line's fields came to.
struct LineValues {
  double values[COLUMN_ROLE_COUNT];
  std::int32_t date;
  std::int32_t tickerId;
};

inline double& valueOf(LineValues& line, ColumnRole role) { return line.values[static_cast<std::uint8_t>(role)]; }

// Takes field b[s, e) of `role` into `line`; false when the fast path does
// not take it (a date after `latestDay` included). `date` and `number`
// convert date and number fields.
template <typename DateReader, typename NumberReader>
bool takeField(const unsigned char* b, std::size_t s, std::size_t e, ColumnRole role, std::int32_t latestDay,
               const RowScanState& state, bool hasTicker, LineValues& line, DateReader date, NumberReader number) {
  // Number roles first: they are most of a line's fields.
  if (role >= ColumnRole::Open && role <= ColumnRole::Volume) {
    if (role == ColumnRole::Volume && s == e) return true;  // no volume: NaN
    return number(s, e, valueOf(line, role));
  }
  if (role == ColumnRole::Date) {
    line.date = date(s, e);
    return line.date != 0 && line.date <= latestDay;
  }
  if (role == ColumnRole::Ignored) return true;
  if (role == ColumnRole::Ticker) {
    line.tickerId = state.tickerId;
    return hasTicker && state.tickerKnown && e - s == state.tickerLength &&
           std::memcmp(b + s, state.ticker, e - s) == 0;
  }
  // A daily period: D, d or nothing.
  return role == ColumnRole::Period && (e == s || (e - s == 1 && (b[s] | 0x20) == 'd'));
}

// What a line reader returns for a line the fast path does not take.
constexpr std::size_t HANDED_BACK = std::numeric_limits<std::size_t>::max();

// Splits the line at b[p] byte by byte and takes its fields. Returns the
// offset of its line end, or HANDED_BACK.
std::size_t readLineBytewise(const unsigned char* b, std::size_t p, const RowPlan& plan, const RowScanState& state,
                             bool hasTicker, unsigned char point, LineValues& line) {
  const std::size_t lineStart = p;
  std::int32_t field = 0;
  auto date = [&](std::size_t s, std::size_t e) { return dateField(b, s, e); };
  auto number = [&](std::size_t s, std::size_t e, double& v) { return numberField(b, s, e, point, v); };
  for (;;) {
    const std::size_t s = p;
    unsigned char c = b[p];
    while (c != plan.delimiter && !isLineEnd(c)) c = b[++p];
    if (p - lineStart > MAX_FAST_LINE_BYTES) return HANDED_BACK;
    const ColumnRole role = field < plan.width ? plan.roles[field] : ColumnRole::Ignored;
    if (!takeField(b, s, p, role, plan.latestDay, state, hasTicker, line, date, number)) return HANDED_BACK;
    ++field;
    if (c != plan.delimiter) break;
    ++p;
  }
  if (field < plan.needed || field > plan.width) return HANDED_BACK;
  return p;
}

#if VELMORANT_WIDE_LINES
// Bytes split by one set of bit masks, and the longest line split that way.
constexpr std::size_t WIDE_WINDOW_BYTES = 64;
constexpr std::size_t MAX_WIDE_LINE_BYTES = 4 * WIDE_WINDOW_BYTES;

struct LineMasks {
  std::uint64_t separators;  // delimiters and line ends
  std::uint64_t lineEnds;
  std::uint64_t points;
};

inline LineMasks masksAt(const unsigned char* p, unsigned char delimiter, unsigned char point) {
  const __m128i d = _mm_set1_epi8(static_cast<char>(delimiter));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(LF));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(CR));
  const __m128i pt = _mm_set1_epi8(static_cast<char>(point));
  LineMasks m{0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
    const int shift = 16 * i;
    m.lineEnds |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(ends))) << shift;
    m.separators |= static_cast<std::uint64_t>(
                        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(ends, _mm_cmpeq_epi8(v, d)))))
                    << shift;
    m.points |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, pt))))
                << shift;
  }
  return m;
}

constexpr std::uint64_t ASCII_ZEROS = 0x3030303030303030ULL;

inline std::uint64_t load8(const unsigned char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// True when all eight bytes of x are ASCII digits.
inline bool eightDigits(std::uint64_t x) {
  return ((x & 0xF0F0F0F0F0F0F0F0ULL) | (((x + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4)) ==
         0x3333333333333333ULL;
}

// The value of eight ASCII digits, the first in the lowest byte.
inline std::uint32_t eightDigitsValue(std::uint64_t x) {
  x = (x & 0x0F0F0F0F0F0F0F0FULL) * 2561 >> 8;
  x = (x & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
  return static_cast<std::uint32_t>((x & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32);
}

// A date field b[s, e) by whole words; b[s, s + 10) must be readable.
inline std::int32_t dateFieldWide(const unsigned char* b, std::size_t s, std::size_t e) {
  if (e - s != 10 && e - s != 8) return 0;
  std::uint64_t w = load8(b + s);
  if (e - s == 10) {
    // YYYY-MM-DD: the dashes are bytes 4 and 7; the digits become YYYYMMDD.
    if (((w >> 32) & 0xFF) != '-' || (w >> 56) != '-') return 0;
    const std::uint64_t day = static_cast<std::uint64_t>(b[s + 8]) | static_cast<std::uint64_t>(b[s + 9]) << 8;
    w = (w & 0xFFFFFFFFULL) | ((w >> 8) & 0xFFFF00000000ULL) | day << 48;
  }
  if (!eightDigits(w)) return 0;
  const auto key = static_cast<std::int32_t>(eightDigitsValue(w));
  return dayKey(key / 10000, key / 100 % 100, key % 100);
}

// A plain decimal b[s, e) of at most 8 bytes by one word: the word ending
// at e, the point taken out, the bytes before the field made '0'. Longer
// ones go to numberField. `at` is the point's offset, e when none; b[e - 8,
// e) must be readable.
inline bool numberFieldWide(const unsigned char* b, std::size_t s, std::size_t e, std::size_t at, unsigned char point,
                            double& value) {
  const std::size_t length = e - s;
  const bool hasPoint = at != e;
  const std::size_t digits = length - (hasPoint ? 1 : 0);
  if (length > 8 || digits == 0) return numberField(b, s, e, point, value);
  std::uint64_t x = load8(b + e - 8);
  if (hasPoint) {
    // Take out byte j, the point: the bytes above it move down one, and the
    // word moves up one byte to end at its last digit again.
    const std::size_t j = at - (e - 8);
    const std::uint64_t below = (1ULL << (8 * j)) - 1;
    x = (((x & below) | ((x >> 8) & ~below)) << 8) | '0';
  }
  const std::uint64_t lead = (1ULL << (8 * (8 - digits))) - 1;  // digits >= 1: a shift of at most 56
  x = (x & ~lead) | (ASCII_ZEROS & lead);
  if (!eightDigits(x)) return false;
  const double mantissa = static_cast<double>(eightDigitsValue(x));
  value = hasPoint && e - at > 1 ? mantissa / POW10[e - at - 1] : mantissa;
  return true;
}

// Splits the line at b[p] by bit masks, a 64-byte window at a time, and
// takes its fields. The caller makes sure b[p - 8, p) is readable; a window
// is read only when it and the 8 bytes after it lie before `to`. Returns
// the line end's offset, HANDED_BACK, or 0 when the line is longer than
// MAX_WIDE_LINE_BYTES or runs too near `to` (for readLineBytewise).
std::size_t readLineWide(const unsigned char* b, std::size_t p, std::size_t to, const RowPlan& plan,
                         const RowScanState& state, bool hasTicker, unsigned char point, LineValues& line) {
  auto date = [&](std::size_t s, std::size_t e) { return dateFieldWide(b, s, e); };
  std::int32_t field = 0;
  std::size_t s = p;  // the current field's start
  for (std::size_t base = p; base - p < MAX_WIDE_LINE_BYTES; base += WIDE_WINDOW_BYTES) {
    if (to - base < WIDE_WINDOW_BYTES + 8) return 0;
    const LineMasks m = masksAt(b + base, plan.delimiter, point);
    std::uint64_t separators = m.separators;
    if (m.lineEnds != 0) separators &= (2ULL << std::countr_zero(m.lineEnds)) - 1;
    while (separators != 0) {
      if (field >= plan.width) return HANDED_BACK;
      const std::size_t e = base + static_cast<std::size_t>(std::countr_zero(separators));
      separators &= separators - 1;
      auto number = [&](std::size_t from, std::size_t until, double& v) {
        // A field that began in an earlier window is converted byte by byte.
        if (from < base) return numberField(b, from, until, point, v);
        const std::uint64_t points = (m.points >> (from - base)) & ((1ULL << (until - from)) - 1);
        if (points & (points - 1)) return false;  // two points
        const std::size_t at = points == 0 ? until : from + static_cast<std::size_t>(std::countr_zero(points));
        return numberFieldWide(b, from, until, at, point, v);
      };
      if (!takeField(b, s, e, plan.roles[field], plan.latestDay, state, hasTicker, line, date, number)) {
        return HANDED_BACK;
      }
      s = e + 1;
      ++field;
    }
    if (m.lineEnds != 0) return field < plan.needed ? HANDED_BACK : s - 1;
  }
  return 0;
}
#endif

// True when every line the plan lets through sets a date, high, low and
// close: each has a column among the first `needed`.
bool readsEveryBar(const RowPlan& plan) {
  if (plan.needed < 1 || plan.needed > plan.width) return false;
  bool seen[COLUMN_ROLE_COUNT] = {};
  for (std::int32_t k = 0; k < plan.needed; ++k) {
    const auto role = static_cast<std::uint8_t>(plan.roles[k]);
    if (role < COLUMN_ROLE_COUNT) seen[role] = true;
  }
  return seen[static_cast<std::uint8_t>(ColumnRole::Date)] && seen[static_cast<std::uint8_t>(ColumnRole::High)] &&
         seen[static_cast<std::uint8_t>(ColumnRole::Low)] && seen[static_cast<std::uint8_t>(ColumnRole::Close)];
}

template <bool Wide>
RowScanResult scanLines(const unsigned char* b, std::size_t from, std::size_t to, const RowPlan& plan,
                        const RowColumns& columns, RowScanState& state) {
  // Every loop stops at a line end, and the last byte read is one, so no
  // read passes `to`. A delimiter that is itself a line end would break
  // that: such a plan is not one for this path.
  if (isLineEnd(plan.delimiter) || !readsEveryBar(plan)) return {from, RowScanStop::HandedBack};
  while (to > from && !isLineEnd(b[to - 1])) --to;

  const unsigned char point = plan.decimalComma ? ',' : '.';
  const bool hasOpen = columns.open != nullptr;
  const bool hasTicker = columns.symbolIds != nullptr;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::size_t rows = state.rows;
  std::int32_t lineNumber = state.line;
  std::size_t p = from;
  RowScanStop stop = RowScanStop::End;

  while (p < to) {
    if (rows >= columns.capacity) {
      stop = RowScanStop::Full;
      break;
    }
    LineValues line;
    for (double& v : line.values) v = nan;
    line.date = 0;
    line.tickerId = 0;
    std::size_t end = 0;
#if VELMORANT_WIDE_LINES
    if (Wide && p >= from + 8) end = readLineWide(b, p, to, plan, state, hasTicker, point, line);
#endif
    if (end == 0) end = readLineBytewise(b, p, plan, state, hasTicker, point, line);
    if (end == HANDED_BACK) {
      stop = RowScanStop::HandedBack;
      break;
    }
    double high = valueOf(line, ColumnRole::High);
    double low = valueOf(line, ColumnRole::Low);
    double close = valueOf(line, ColumnRole::Close);
    double open = valueOf(line, ColumnRole::Open);
    const double adjClose = valueOf(line, ColumnRole::AdjClose);
    // Adj Close scales the prices of a bar whose close it changes; without
    // that column adjClose is NaN and the comparison is false.
    if (plan.adjusted && close > 0 && adjClose == adjClose && adjClose != close) {
      const double factor = adjClose / close;
      high *= factor;
      low *= factor;
      open *= factor;
      close = adjClose;
    }
    ++lineNumber;
    columns.lines[rows] = lineNumber;
    columns.dates[rows] = line.date;
    if (hasTicker) columns.symbolIds[rows] = line.tickerId;
    if (hasOpen) columns.open[rows] = open;
    columns.high[rows] = high;
    columns.low[rows] = low;
    columns.close[rows] = close;
    columns.volume[rows] = valueOf(line, ColumnRole::Volume);
    ++rows;
    p = end + (b[end] == CR && end + 1 < to && b[end + 1] == LF ? 2 : 1);
  }
  state.rows = rows;
  state.line = lineNumber;
  return {p, stop};
}

}  // namespace

RowScanResult scanRows(const unsigned char* b, std::size_t from, std::size_t to, const RowPlan& plan,
                       const RowColumns& columns, RowScanState& state) {
  return scanLines<true>(b, from, to, plan, columns, state);
}

RowScanResult scanRowsBytewise(const unsigned char* b, std::size_t from, std::size_t to, const RowPlan& plan,
                               const RowColumns& columns, RowScanState& state) {
  return scanLines<false>(b, from, to, plan, columns, state);
}

}  // namespace velmorant
