// The bar-file reader's fast path: which lines it takes and with what
// values, which it hands back, and that the word-at-a-time splitter and
// the byte-by-byte one agree on every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "reader/row_scan.h"

namespace velmorant_test {
namespace {

using velmorant::ColumnRole;
using velmorant::RowColumns;
using velmorant::RowPlan;
using velmorant::RowScanResult;
using velmorant::RowScanState;
using velmorant::RowScanStop;

// The latest date every plan accepts, as an integer yyyymmdd: 2026-12-31 is taken and 2027-01-01
// handed back.
constexpr std::int32_t LATEST_DAY = 20261231;

// Column arrays sized for `capacity` rows.
struct Columns {
  // open and ids get zero length unless asked for, and view() then passes null for them;
  // lines.size() is the row capacity, and the scanners stop Full when they reach it.
  explicit Columns(std::size_t capacity, bool withOpen = true, bool withIds = false)
      : lines(capacity), dates(capacity), ids(withIds ? capacity : 0), open(withOpen ? capacity : 0),
        high(capacity), low(capacity), close(capacity), volume(capacity) {}
  RowColumns view() {
    return RowColumns{lines.data(), dates.data(), ids.empty() ? nullptr : ids.data(),
                      open.empty() ? nullptr : open.data(), high.data(), low.data(), close.data(), volume.data(),
                      lines.size()};
  }
  // lines receives each row's line number, counted on from the state's line value (1 in
  // freshState), so the first scanned line is number 2.
  std::vector<std::int32_t> lines, dates, ids;
  std::vector<double> open, high, low, close, volume;
};

struct Layout {
  std::vector<ColumnRole> roles;
  unsigned char delimiter;
  bool adjusted;
  // needed is one past the last non-Ignored role: 6 for PLAIN and 9 for TICKER, whose tenth column
  // is Ignored. The flag after the delimiter is true for any delimiter but a comma, which is what
  // lets the semicolon layout read a comma as a decimal point.
  RowPlan plan() const {
    std::int32_t needed = 0;
    for (std::size_t k = 0; k < roles.size(); ++k) {
      if (roles[k] != ColumnRole::Ignored) needed = static_cast<std::int32_t>(k) + 1;
    }
    return RowPlan{roles.data(), static_cast<std::int32_t>(roles.size()), needed, delimiter, delimiter != ',',
                   adjusted, LATEST_DAY};
  }
};

const Layout PLAIN{{ColumnRole::Date, ColumnRole::Open, ColumnRole::High, ColumnRole::Low, ColumnRole::Close,
                    ColumnRole::Volume},
                   ',', false};
const Layout SEMICOLON{PLAIN.roles, ';', false};
// With the adjusted flag set, open, high and low are scaled by AdjClose over Close and AdjClose
// becomes the close: 10, 12, 8 with close 10 and adjusted close 5 become 5, 6, 4 and 5, while a
// zero close leaves the prices unscaled.
const Layout ADJUSTED{{ColumnRole::Date, ColumnRole::Open, ColumnRole::High, ColumnRole::Low, ColumnRole::Close,
                       ColumnRole::AdjClose, ColumnRole::Volume},
                      ',', true};
// Ten columns, two of them Ignored; a ticker row is taken only when it matches freshState's AAA
// and has a daily period (D, d or empty).
const Layout TICKER{{ColumnRole::Ticker, ColumnRole::Period, ColumnRole::Date, ColumnRole::Ignored, ColumnRole::Open,
                     ColumnRole::High, ColumnRole::Low, ColumnRole::Close, ColumnRole::Volume, ColumnRole::Ignored},
                    ',', false};

using ScanFunction = RowScanResult (*)(const unsigned char*, std::size_t, std::size_t, const RowPlan&,
                                       const RowColumns&, RowScanState&);

// Scans `text` held in a buffer of exactly its size (so that a read past
// it is caught by the sanitizers), the ticker of the last row being "AAA".
RowScanResult scanText(ScanFunction scan, const std::string& text, const Layout& layout, Columns& columns,
                       RowScanState& state) {
  // The vector, unlike std::string, keeps no terminating null after the last byte.
  std::vector<unsigned char> bytes(text.begin(), text.end());
  const RowPlan plan = layout.plan();
  // Scanning starts at offset 0 and ends at the buffer's size.
  return scan(bytes.data(), 0, bytes.size(), plan, columns.view(), state);
}

// The lines, each ended by LF.
std::string linesOf(std::initializer_list<std::string> lines) {
  // Every line, the last included, ends in LF, since an unterminated last line is not read.
  std::string text;
  for (const std::string& line : lines) {
    text.append(line);
    text.push_back('\n');
  }
  return text;
}

RowScanState freshState() {
  static const unsigned char ticker[] = {'A', 'A', 'A'};
  return RowScanState{0, 1, ticker, 3, true, 7};
}

// A line taken, the values it gives (NaN for an absent one).
struct TakenCase {
  const char* what;
  const Layout* layout;
  const char* line;
  std::int32_t date;
  double open, high, low, close, volume;
};

// Marks an absent value; expectSame treats any NaN as a match.
const double NaN = std::nan("");

// Worked values: an empty last field gives a NaN volume, fifteen significant digits are taken
// while sixteen are handed back, 0001-01-01 becomes 10101 because the date is an integer yyyymmdd,
// and leading zeros do not change a field's value.
const TakenCase takenCases[] = {
    {"plain", &PLAIN, "2024-01-02,10.5,11,9.25,10.75,1200", 20240102, 10.5, 11, 9.25, 10.75, 1200},
    {"compact date", &PLAIN, "20240102,1,2,0.5,1.5,0", 20240102, 1, 2, 0.5, 1.5, 0},
    {"no volume", &PLAIN, "2024-02-29,1,2,0.5,1.5,", 20240229, 1, 2, 0.5, 1.5, NaN},
    {"point first and last", &PLAIN, "2024-01-02,.5,5.,0.5,1.5,7", 20240102, 0.5, 5, 0.5, 1.5, 7},
    {"eight digits", &PLAIN, "2024-01-02,12345678,1234567.8,.1234567,0.000001,99999999", 20240102, 12345678,
     1234567.8, 0.1234567, 0.000001, 99999999},
    {"fifteen digits", &PLAIN, "2024-01-02,123456789012345,12345678901234.5,0.12345678901234,1,1", 20240102,
     123456789012345.0, 12345678901234.5, 0.12345678901234, 1, 1},
    {"rounding", &PLAIN, "2024-01-02,0.1,0.2,0.3,123456.789012345,1", 20240102, 0.1, 0.2, 0.3, 123456.789012345, 1},
    {"leading zeros", &PLAIN, "2024-01-02,007,0000012.50,0,00,000", 20240102, 7, 12.5, 0, 0, 0},
    {"decimal comma", &SEMICOLON, "2024-01-02;10,5;11;9,25;10,75;1200", 20240102, 10.5, 11, 9.25, 10.75, 1200},
    {"adjusted", &ADJUSTED, "2024-01-02,10,12,8,10,5,100", 20240102, 5, 6, 4, 5, 100},
    {"adjusted, zero close", &ADJUSTED, "2024-01-02,10,12,8,0,5,100", 20240102, 10, 12, 8, 0, 100},
    {"ticker and period", &TICKER, "AAA,D,20240102,000000,1,2,0.5,1.5,10,0", 20240102, 1, 2, 0.5, 1.5, 10},
    {"lower-case period", &TICKER, "AAA,d,20240102,,1,2,0.5,1.5,10,", 20240102, 1, 2, 0.5, 1.5, 10},
    {"empty period", &TICKER, "AAA,,20240102,x,1,2,0.5,1.5,10,y", 20240102, 1, 2, 0.5, 1.5, 10},
    // Fields across the 64-byte windows of the word-at-a-time splitter.
    {"a line of three windows", &TICKER,
     "AAA,D,20240102,xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx,12345.678,2,0.5,1.5,10,yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", 20240102, 12345.678, 2, 0.5, 1.5, 10},
    {"a number across windows", &TICKER,  // the open price spans bytes 60 to 68
     "AAA,D,20240102,xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx,1234567.8,2.25,0.5,1.5,10,0", 20240102, 1234567.8, 2.25, 0.5, 1.5, 10},
    {"last allowed day", &PLAIN, "2026-12-31,1,1,1,1,1", 20261231, 1, 1, 1, 1, 1},
    {"first year", &PLAIN, "0001-01-01,1,1,1,1,1", 10101, 1, 1, 1, 1, 1},
};

// Non-NaN values are compared with exact equality, so cases such as rounding need the scanned
// double to equal the compiler's parse of the literal to the last bit.
void expectSame(double expected, double actual, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
  } else {
    EXPECT_EQ(expected, actual) << what;
  }
}

// Each TEST_P below runs once for each splitter, scanRows and scanRowsBytewise.
class RowScanEachWay : public ::testing::TestWithParam<ScanFunction> {};

TEST_P(RowScanEachWay, TakesPlainLinesWithTheirExactValues) {
  for (const TakenCase& c : takenCases) {
    // Padded with plain lines before and after, so that the line is read
    // whole-word as well as near the edges of the buffer.
    const std::string pad = "2024-01-01,1,1,1,1,1";
    const bool ticker = c.layout == &TICKER;
    // Pad lines are made to fit the layout, with a seventh field for ADJUSTED and semicolons for
    // SEMICOLON, so they are always taken and only the case line decides the result.
    std::string padLine = ticker ? "AAA,D,20240101,0,1,1,1,1,1,0" : pad;
    if (c.layout == &ADJUSTED) padLine.append(",1");
    if (c.layout == &SEMICOLON) std::replace(padLine.begin(), padLine.end(), ',', ';');
    // Placement 0 scans the line alone, 1 puts it after two pads, 2 puts it between two and three
    // pads; the case line is therefore row 0 or row 2.
    for (int placement = 0; placement < 3; ++placement) {
      std::string text;
      if (placement >= 1) text += linesOf({padLine, padLine});
      text += linesOf({c.line});
      if (placement == 2) text += linesOf({padLine, padLine, padLine});
      const std::size_t row = placement >= 1 ? 2 : 0;
      // Eight rows hold the six lines of placement 2 without stopping Full.
      Columns columns(8, true, ticker);
      RowScanState state = freshState();
      const RowScanResult r = scanText(GetParam(), text, *c.layout, columns, state);
      const std::string what = std::string(c.what) + " at placement " + std::to_string(placement);
      ASSERT_EQ(r.stop, RowScanStop::End) << what;
      // Every byte is consumed, the last LF included.
      ASSERT_EQ(r.position, text.size()) << what;
      ASSERT_GT(state.rows, row) << what;
      EXPECT_EQ(columns.dates[row], c.date) << what;
      // With freshState's line of 1, row r is line r + 2.
      EXPECT_EQ(columns.lines[row], static_cast<std::int32_t>(row) + 2) << what;
      if (ticker) {
        EXPECT_EQ(columns.ids[row], 7) << what;
      }
      expectSame(c.open, columns.open[row], what + " open");
      expectSame(c.high, columns.high[row], what + " high");
      expectSame(c.low, columns.low[row], what + " low");
      expectSame(c.close, columns.close[row], what + " close");
      expectSame(c.volume, columns.volume[row], what + " volume");
    }
  }
}

// Lines the fast path leaves to the general reader: each is handed back
// unread, after the plain line before it.
struct HandedBackCase {
  const Layout* layout;
  const char* line;
};

// Each line sits third, after two taken ones, and the scan must stop at its first byte without
// reading it.
const HandedBackCase handedBackCases[] = {
    {&PLAIN, "2024-01-02,,,,,"},                        // a missing day
    {&PLAIN, "2024-01-02,null,null,null,null,"},        // the same, written out
    {&PLAIN, "2024-01-02,-1,1,1,1,1"},                  // a sign
    {&PLAIN, "2024-01-02,+1,1,1,1,1"},
    {&PLAIN, "2024-01-02,1e3,1,1,1,1"},                 // an exponent
    {&PLAIN, "2024-01-02,1,1,1,1,-5"},                  // a negative volume
    {&PLAIN, "2024-01-02,1.2.3,1,1,1,1"},               // two points
    {&PLAIN, "2024-01-02,.,1,1,1,1"},                   // no digit
    {&PLAIN, "2024-01-02, 1,1,1,1,1"},                  // spaces
    {&PLAIN, "2024-01-02,1234567890123456,1,1,1,1"},    // 16 digits
    {&PLAIN, "2024-01-02,123456789012.3456,1,1,1,1"},
    {&PLAIN, "2024-13-02,1,1,1,1,1"},                   // no such month
    {&PLAIN, "2023-02-29,1,1,1,1,1"},                   // no such day
    {&PLAIN, "2027-01-01,1,1,1,1,1"},                   // after the last day
    {&PLAIN, "0000-01-01,1,1,1,1,1"},                   // year 0
    {&PLAIN, "2024/01/02,1,1,1,1,1"},                   // other date forms
    {&PLAIN, "02.01.2024,1,1,1,1,1"},
    {&PLAIN, "2024-01-02 16:00,1,1,1,1,1"},
    {&PLAIN, "2024-1-2,1,1,1,1,1"},
    {&PLAIN, "2024-01-02,1,1,1,1"},                     // a field short
    {&PLAIN, "2024-01-02,1,1,1,1,1,"},                  // a field over
    {&PLAIN, ""},                                       // a blank line
    {&SEMICOLON, "2024-01-02;1.5;1;1;1;1"},             // a point in a decimal-comma file
    {&SEMICOLON, "2024-01-02;1.035,5;1;1;1;1"},         // grouped thousands
    {&TICKER, "BBB,D,20240102,0,1,1,1,1,1,0"},          // a new ticker
    {&TICKER, "AAAA,D,20240102,0,1,1,1,1,1,0"},
    {&TICKER, "AAA,W,20240102,0,1,1,1,1,1,0"},          // a weekly bar
    {&TICKER, "AAA, D,20240102,0,1,1,1,1,1,0"},
};

TEST_P(RowScanEachWay, HandsBackEveryOtherLineUnread) {
  for (const HandedBackCase& c : handedBackCases) {
    std::string before = c.layout == &TICKER ? "AAA,D,20240101,0,1,1,1,1,1,0" : "2024-01-01,1,1,1,1,1";
    if (c.layout == &SEMICOLON) std::replace(before.begin(), before.end(), ',', ';');
    // The fourth line is plain; the scan must not pass the handed-back line to reach it.
    const std::string text = linesOf({before, before, c.line, before});
    Columns columns(8, true, c.layout == &TICKER);
    RowScanState state = freshState();
    const RowScanResult r = scanText(GetParam(), text, *c.layout, columns, state);
    EXPECT_EQ(r.stop, RowScanStop::HandedBack) << c.line;
    // Two copies of before, each with its LF.
    EXPECT_EQ(r.position, 2 * (before.size() + 1)) << c.line;
    EXPECT_EQ(state.rows, 2u) << c.line;
    // The line count advanced once per taken line, from 1 to 3.
    EXPECT_EQ(state.line, 3) << c.line;
  }
}

TEST_P(RowScanEachWay, StopsWhenTheColumnsAreFullAndGoesOnAfter) {
  // CRLF, a lone CR and LF all end lines; with room for two rows the scan stops Full at the start
  // of the third line without reading it.
  const std::string text = "2024-01-02,1,1,1,1,1\r\n2024-01-03,2,2,2,2,2\r2024-01-04,3,3,3,3,3\n";
  Columns columns(2);
  RowScanState state = freshState();
  std::vector<unsigned char> bytes(text.begin(), text.end());
  const RowPlan plan = PLAIN.plan();
  const RowScanResult first = GetParam()(bytes.data(), 0, bytes.size(), plan, columns.view(), state);
  EXPECT_EQ(first.stop, RowScanStop::Full);
  EXPECT_EQ(first.position, text.find("2024-01-04"));
  EXPECT_EQ(state.rows, 2u);
  Columns more(4);
  RowScanState next = state;
  next.rows = 0;
  const RowScanResult second = GetParam()(bytes.data(), first.position, bytes.size(), plan, more.view(), next);
  EXPECT_EQ(second.stop, RowScanStop::End);
  EXPECT_EQ(more.dates[0], 20240104);
  EXPECT_EQ(more.lines[0], 4);
}

TEST_P(RowScanEachWay, ReadsOnlyUpToTheLastLineEnd) {
  // The second line has no line end, so only the first is taken and the position stops at the
  // start of the second.
  const std::string text = "2024-01-02,1,1,1,1,1\n2024-01-03,2,2,2,2,2";
  Columns columns(4);
  RowScanState state = freshState();
  const RowScanResult r = scanText(GetParam(), text, PLAIN, columns, state);
  EXPECT_EQ(r.stop, RowScanStop::End);
  EXPECT_EQ(r.position, text.find("2024-01-03"));
  EXPECT_EQ(state.rows, 1u);
}

TEST_P(RowScanEachWay, RefusesPlansItCannotServe) {
  const std::string text = "2024-01-02,1,1,1,1,1\n";
  std::vector<unsigned char> bytes(text.begin(), text.end());
  Columns columns(4);
  const std::vector<ColumnRole> noClose = {ColumnRole::Date, ColumnRole::Open, ColumnRole::High, ColumnRole::Low};
  const RowPlan plans[] = {
      RowPlan{noClose.data(), 4, 4, ',', false, false, LATEST_DAY},        // no close column
      RowPlan{PLAIN.roles.data(), 6, 7, ',', false, false, LATEST_DAY},    // needs more than it has
      RowPlan{PLAIN.roles.data(), 6, 6, '\n', false, false, LATEST_DAY},   // a line end as delimiter
  };
  // Each plan must be refused before any row is read: HandedBack at position 0 with no rows.
  for (const RowPlan& plan : plans) {
    RowScanState state = freshState();
    const RowScanResult r = GetParam()(bytes.data(), 0, bytes.size(), plan, columns.view(), state);
    EXPECT_EQ(r.stop, RowScanStop::HandedBack);
    EXPECT_EQ(r.position, 0u);
    EXPECT_EQ(state.rows, 0u);
  }
}

// Parameter index 0 is scanRows, named Words; index 1 is scanRowsBytewise, named Bytes.
INSTANTIATE_TEST_SUITE_P(Splitters, RowScanEachWay, ::testing::Values(&velmorant::scanRows, &velmorant::scanRowsBytewise),
                         [](const ::testing::TestParamInfo<ScanFunction>& param) {
                           return param.index == 0 ? std::string("Words") : std::string("Bytes");
                         });

// Random lines of plain and odd fields: both splitters take the same lines
// with the same bits and hand back the same one.
TEST(RowScan, SplittersAgreeOnRandomLines) {
  // A fixed seed makes every generated file the same on each run.
  std::mt19937 random(20261214);
  const char* odd[] = {"", "-1", "1e3", ".", "1.2.3", " 1", "null", "1234567890123456", "2024-02-30", "x", "1,5"};
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // One to twelve digits, and two times in three a point inserted at any place, so forms like .5
  // and 5. appear.
  auto number = [&]() {
    std::string t;
    const std::size_t digits = 1 + pick(12);
    for (std::size_t i = 0; i < digits; ++i) t += static_cast<char>('0' + pick(10));
    if (pick(3) == 0) return t;
    const std::size_t at = pick(t.size() + 1);
    std::string withPoint = t.substr(0, at);
    withPoint.push_back('.');
    withPoint.append(t, at, std::string::npos);
    return withPoint;
  };
  for (int file = 0; file < 300; ++file) {
    std::string text;
    const char* ends[] = {"\n", "\r\n", "\r"};
    for (int line = 0; line < 60; ++line) {
      // The date is compact in one line in five, and the volume is empty in one in twenty.
      std::string fields[6] = {pick(5) == 0 ? "20240105" : "2024-01-05", number(), number(), number(), number(),
                               pick(20) == 0 ? "" : number()};
      // One line in forty gets an odd field in a random column, mostly values that the handed-back
      // cases refuse.
      if (pick(40) == 0) fields[pick(6)].assign(odd[pick(sizeof odd / sizeof odd[0])]);
      for (int k = 0; k < 6; ++k) {
        if (k > 0) text += ',';
        text += fields[k];
      }
      // One line in thirty gets a seventh field of up to 79 x characters, a field over for PLAIN
      // and long enough to span the splitter's 64-byte windows.
      if (pick(30) == 0) {
        text += ',';
        text.append(pick(80), 'x');
      }
      // Line ends are LF, CRLF or a lone CR at random.
      text += ends[pick(3)];
    }
    // 64 rows exceed the 60 lines, so neither scan stops Full.
    Columns a(64);
    Columns b(64);
    RowScanState sa = freshState();
    RowScanState sb = freshState();
    const RowScanResult ra = scanText(&velmorant::scanRows, text, PLAIN, a, sa);
    const RowScanResult rb = scanText(&velmorant::scanRowsBytewise, text, PLAIN, b, sb);
    // Position, stop and row count must match before any row is compared; the text is printed when
    // the positions differ.
    ASSERT_EQ(ra.position, rb.position) << text;
    ASSERT_EQ(ra.stop, rb.stop);
    ASSERT_EQ(sa.rows, sb.rows);
    for (std::size_t i = 0; i < sa.rows; ++i) {
      EXPECT_EQ(a.dates[i], b.dates[i]);
      for (auto column : {&Columns::open, &Columns::high, &Columns::low, &Columns::close, &Columns::volume}) {
        const double x = (a.*column)[i];
        const double y = (b.*column)[i];
        // memcmp compares the bits, so two identical NaNs match and 0 against -0 does not, unlike
        // with ==.
        EXPECT_TRUE(std::memcmp(&x, &y, sizeof x) == 0) << x << " " << y;
      }
    }
  }
}

}  // namespace
}  // namespace velmorant_test
