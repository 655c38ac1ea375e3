// libFuzzer target for the bar-file reader's fast path: any bytes, under a
// layout, a delimiter and a column capacity the input picks, read by both
// splitters (word at a time and byte by byte) from a buffer of exactly the
// input's size. Both must stop at the same place with the same rows, bit
// for bit, within the buffer and the columns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reader/row_scan.h"

using namespace velmorant;

namespace {

// Indexed by data[0] % 4. Each layout's column count is the matching WIDTHS entry, and the slots
// after it in the shorter layouts are value-initialized.
const ColumnRole LAYOUTS[][10] = {
    {ColumnRole::Date, ColumnRole::Open, ColumnRole::High, ColumnRole::Low, ColumnRole::Close, ColumnRole::Volume},
    {ColumnRole::Date, ColumnRole::Open, ColumnRole::High, ColumnRole::Low, ColumnRole::Close, ColumnRole::AdjClose,
     ColumnRole::Volume},
    {ColumnRole::Ticker, ColumnRole::Period, ColumnRole::Date, ColumnRole::Ignored, ColumnRole::Open,
     ColumnRole::High, ColumnRole::Low, ColumnRole::Close, ColumnRole::Volume, ColumnRole::Ignored},
    {ColumnRole::Date, ColumnRole::High, ColumnRole::Low, ColumnRole::Close},
};
const std::int32_t WIDTHS[] = {6, 7, 10, 4};
// Chosen by bits 2 and 3 of data[0], so a newline can also serve as the field delimiter.
const unsigned char DELIMITERS[] = {',', ';', '\t', '\n'};

// One splitter's output. Every column is sized to the capacity, and each splitter gets its own
// Run, so rows can be compared element by element afterwards.
struct Run {
  explicit Run(std::size_t capacity)
      : lines(capacity), dates(capacity), ids(capacity), open(capacity), high(capacity), low(capacity),
        close(capacity), volume(capacity) {}
  std::vector<std::int32_t> lines, dates, ids;
  std::vector<double> open, high, low, close, volume;
  RowScanResult result{};
  RowScanState state{};
};

// Aborting makes libFuzzer record the input as a crash and keep it.
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "row_scan_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first two bytes only pick the parameters; at least two are needed before any body is read.
  if (size < 2) return 0;
  // data[0] packs the parameters: bits 0 and 1 pick the layout, bits 2 and 3 the delimiter, bit 4
  // a plan flag.
  const std::size_t layout = data[0] % 4;
  const unsigned char delimiter = DELIMITERS[(data[0] >> 2) % 4];
  // The capacity runs from 0 to 63, so the columns may hold no rows at all.
  const std::size_t capacity = data[1] % 64;
  // The top two bits of data[1] give a start offset below the body's size, or 0 for an empty body.
  // For example, size 10 and data[1] = 0xC5 give capacity 5 and from = 3 % 8 = 3.
  const std::size_t from = size > 2 ? (data[1] >> 6) % (size - 2) : 0;
  // A separate allocation of exactly the body's length, with nothing after it, so any read beyond
  // bytes.size() falls outside the allocation.
  std::vector<unsigned char> bytes(data + 2, data + size);
  // Both width fields take the layout's column count. The fifth field is true for every delimiter
  // except ',', and the sixth comes from bit 4 of data[0].
  const RowPlan plan{LAYOUTS[layout], WIDTHS[layout], WIDTHS[layout], delimiter, delimiter != ',', (data[0] & 16) != 0,
                     20261231};
  static const unsigned char ticker[] = {'A', 'A', 'A'};
  Run runs[2] = {Run(capacity), Run(capacity)};
  for (int k = 0; k < 2; ++k) {
    Run& run = runs[k];
    const RowColumns columns{run.lines.data(), run.dates.data(), run.ids.data(), run.open.data(), run.high.data(),
                             run.low.data(),   run.close.data(), run.volume.data(), capacity};
    // Both splitters start from an identical state, so any difference in the results comes from
    // the splitters themselves.
    run.state = RowScanState{0, 1, ticker, 3, true, 5};
    // begin never exceeds the body's size, which keeps the scan's range non-empty or empty but
    // never inverted.
    const std::size_t begin = std::min(from, bytes.size());
    // k == 0 runs the word-at-a-time splitter and k == 1 the byte-by-byte one, on the same bytes,
    // plan and start.
    run.result = (k == 0 ? scanRows : scanRowsBytewise)(bytes.data(), begin, bytes.size(), plan, columns, run.state);
    check(run.result.position >= begin && run.result.position <= bytes.size(), "position outside the buffer");
    check(run.state.rows <= capacity, "more rows than the columns hold");
    // Each row read moves the line counter on by exactly one from its starting value.
    check(run.state.line == 1 + static_cast<std::int32_t>(run.state.rows), "line count");
  }
  check(runs[0].result.position == runs[1].result.position, "splitters stop at different places");
  check(runs[0].result.stop == runs[1].result.stop, "splitters stop for different reasons");
  check(runs[0].state.rows == runs[1].state.rows, "splitters read different row counts");
  // Only rows both runs report are compared, and every one needs a positive date.
  for (std::size_t i = 0; i < runs[0].state.rows; ++i) {
    check(runs[0].dates[i] == runs[1].dates[i] && runs[0].dates[i] > 0, "dates differ");
    // memcmp compares bit patterns, so two NaNs count as equal while +0.0 and -0.0 count as
    // different, which == would get wrong both ways.
    check(std::memcmp(&runs[0].high[i], &runs[1].high[i], sizeof(double)) == 0, "highs differ");
    check(std::memcmp(&runs[0].low[i], &runs[1].low[i], sizeof(double)) == 0, "lows differ");
    check(std::memcmp(&runs[0].close[i], &runs[1].close[i], sizeof(double)) == 0, "closes differ");
    check(std::memcmp(&runs[0].open[i], &runs[1].open[i], sizeof(double)) == 0, "opens differ");
    check(std::memcmp(&runs[0].volume[i], &runs[1].volume[i], sizeof(double)) == 0, "volumes differ");
  }
  return 0;
}
