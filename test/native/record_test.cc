// The symbol record: layout constants, the history gate, the prior momentum
// score's conditions, how a NaN close spreads, and the out-of-memory status.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "addon/evaluate_record.h"
#include "addon/evaluate_record_by_kernels.h"
#include "addon/symbol_record.h"
#include "indicators/indicators.h"
#include "failing_allocations.h"
#include "record_oracle.h"
#include "test_support.h"

namespace velmorant_test {
namespace {

using namespace velmorant;

// The oracle in record_oracle.h indexes params and slots by these names and hard-codes 253 and 316
// as literals, and slotName lists its sixteen names in this slot order, so any renumbering here
// would leave the oracle and the failure messages out of step with the evaluators.
TEST(RecordLayout, ConstantsHaveTheirFixedValues) {
  EXPECT_EQ(PARAM_LOOKBACK_BARS, 0);
  EXPECT_EQ(PARAM_PRIOR_EXTRA_BARS, 1);
  EXPECT_EQ(PARAM_HIGH_WINDOW, 2);
  EXPECT_EQ(PARAM_VOLUME_WINDOW, 3);
  EXPECT_EQ(PARAM_EMA_PERIOD_A, 4);
  EXPECT_EQ(PARAM_EMA_PERIOD_B, 5);
  EXPECT_EQ(PARAM_EMA_PERIOD_C, 6);
  EXPECT_EQ(PARAM_RSI_PERIOD, 7);
  EXPECT_EQ(PARAM_ADX_PERIOD, 8);
  EXPECT_EQ(PARAM_COUNT, 9);

  const int slots[] = {SLOT_STATUS,         SLOT_LAST_CLOSE,
                       SLOT_EMA_A,          SLOT_EMA_B,
                       SLOT_EMA_C,          SLOT_MOMENTUM,
                       SLOT_MOMENTUM_PRIOR, SLOT_AVG_DOLLAR_VOLUME,
                       SLOT_HIGH_MAX,       SLOT_HIGH_MAX_INDEX,
                       SLOT_RSI_DAILY,      SLOT_RSI_WEEKLY,
                       SLOT_RSI_MONTHLY,    SLOT_ADX,
                       SLOT_LAST_INDEX,     SLOT_BAR_COUNT};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(slots[i], i) << slotName(static_cast<std::size_t>(i));
  EXPECT_EQ(RECORD_SLOTS, 16);

  EXPECT_EQ(STATUS_OK, 0.0);
  EXPECT_EQ(STATUS_SHORT_HISTORY, 1.0);
  EXPECT_EQ(STATUS_BAD_PRICE, 2.0);
  // 316 is 253 plus 63: the prior score is read at index n - 64, which is 63 bars before the last
  // index n - 1, so the oracle's prior gate asks for 63 more bars than the history gate.
  EXPECT_EQ(MIN_HISTORY_BARS, 253);
  EXPECT_EQ(MIN_PRIOR_BARS, 316);
  EXPECT_EQ(MOMENTUM_HORIZON, 63);
  EXPECT_EQ(MOMENTUM_REACH, 252);
  EXPECT_EQ(DOLLAR_VOLUME_SCALE, 1e7);
  EXPECT_EQ(HIGH_FLOOR, -1e300);
}

// Both evaluations, checked against the record assembled from the kernels.
void expectRecord(const Series& s, const Params& p, const std::string& label) {
  const ExpectedRecord expected = expectedRecord(s, p);
  // Preset to the failing value and overwritten by each runEvaluation call, so each status check
  // passes only if that evaluator itself returned done.
  EvaluateStatus status = EvaluateStatus::outOfMemory;
  // Both evaluators are held to the one oracle record, so they must also agree with each other in
  // every slot.
  const Record single = runEvaluation(evaluateRecord, s, p, &status);
  EXPECT_EQ(status, EvaluateStatus::done) << label;
  EXPECT_TRUE(matchesExpected(single, expected)) << label << " (evaluateRecord)";
  const Record byKernels = runEvaluation(evaluateRecordByKernels, s, p, &status);
  EXPECT_EQ(status, EvaluateStatus::done) << label;
  EXPECT_TRUE(matchesExpected(byKernels, expected)) << label << " (evaluateRecordByKernels)";
}

// ---------------------------------------------------------------------------
// History gate.

struct GateCase {
  const char* name;
  std::int32_t bars;
  std::int32_t lookbackBars;
  std::vector<std::pair<std::int32_t, double>> closes;  // (bars back from the last, value): 1 is the last bar
  // Expected SLOT_STATUS value; for anything but STATUS_OK, slots 1 through 13 must stay unset.
  double status;
};

// Traced through expectedRecord: status 1 when n is below the lookback or below 253, checked
// first, so Bars252ZeroLastClose stays 1. Otherwise status 2 when the last close or any close in
// the last lookback bars is at or below zero, and a lookback of zero or less leaves only the last
// close. NaN fails the <= 0 test and passes, while -0.0 is caught. With lookback 20 on 300 bars
// the window starts at index 280, so back 20 (index 280) gives 2 and back 21 (index 279) gives OK.
const GateCase gateCases[] = {
    GateCase{"OneBar", 1, 0, {}, STATUS_SHORT_HISTORY},
    GateCase{"Bars252Lookback0", 252, 0, {}, STATUS_SHORT_HISTORY},
    GateCase{"Bars252LookbackInt32Min", 252, I32_MIN, {}, STATUS_SHORT_HISTORY},
    GateCase{"Bars252ZeroLastClose", 252, 0, {{1, 0.0}}, STATUS_SHORT_HISTORY},
    GateCase{"Bars253Lookback0", 253, 0, {}, STATUS_OK},
    GateCase{"Bars253Lookback253", 253, 253, {}, STATUS_OK},
    GateCase{"Bars253Lookback254", 253, 254, {}, STATUS_SHORT_HISTORY},
    GateCase{"Bars254Lookback253", 254, 253, {}, STATUS_OK},
    GateCase{"Bars300Lookback300", 300, 300, {}, STATUS_OK},
    GateCase{"Bars300Lookback300ZeroOldest", 300, 300, {{300, 0.0}}, STATUS_BAD_PRICE},
    GateCase{"Bars300Lookback300NegativeOldest", 300, 300, {{300, -4.0}}, STATUS_BAD_PRICE},
    GateCase{"Bars300Lookback300NaNOldest", 300, 300, {{300, NaN}}, STATUS_OK},
    GateCase{"Bars300Lookback301", 300, 301, {}, STATUS_SHORT_HISTORY},
    GateCase{"Bars300LookbackInt32Max", 300, I32_MAX, {}, STATUS_SHORT_HISTORY},
    GateCase{"LastCloseZeroLookback0", 300, 0, {{1, 0.0}}, STATUS_BAD_PRICE},
    GateCase{"LastCloseNegativeZero", 300, 0, {{1, -0.0}}, STATUS_BAD_PRICE},
    GateCase{"LastCloseNegative", 300, 20, {{1, -1.0}}, STATUS_BAD_PRICE},
    GateCase{"LastCloseMinusInfinity", 300, 20, {{1, -Inf}}, STATUS_BAD_PRICE},
    GateCase{"LastCloseNaN", 300, 20, {{1, NaN}}, STATUS_OK},
    GateCase{"LastClosePlusInfinity", 300, 20, {{1, Inf}}, STATUS_OK},
    GateCase{"ZeroJustInsideWindow", 300, 20, {{20, 0.0}}, STATUS_BAD_PRICE},
    GateCase{"ZeroOneBarOlderThanWindow", 300, 20, {{21, 0.0}}, STATUS_OK},
    GateCase{"NegativeZeroInsideWindow", 300, 20, {{5, -0.0}}, STATUS_BAD_PRICE},
    GateCase{"ZeroBeforeLastLookback1", 300, 1, {{2, 0.0}}, STATUS_OK},
    GateCase{"ZeroBeforeLastLookback0", 300, 0, {{2, 0.0}}, STATUS_OK},
    GateCase{"ZeroBeforeLastLookbackMinus5", 300, -5, {{2, 0.0}}, STATUS_OK},
    GateCase{"ZeroBeforeLastLookbackInt32Min", 300, I32_MIN, {{2, 0.0}, {300, -1.0}}, STATUS_OK},
    GateCase{"ZeroLastLookbackInt32Min", 300, I32_MIN, {{1, 0.0}}, STATUS_BAD_PRICE},
    GateCase{"NaNInsideWindow", 300, 253, {{100, NaN}}, STATUS_OK},
};

TEST(Record, HistoryGate) {
  for (const GateCase& c : gateCases) {
    SCOPED_TRACE(c.name);
    Series s = walkSeries(static_cast<std::size_t>(c.bars), 7);
    // back counts from 1 at the last bar, so the index is bars - back; back equal to bars writes
    // index 0, the oldest close.
    for (const auto& [back, value] : c.closes) s.close[static_cast<std::size_t>(c.bars - back)] = value;
    const Params p = defaultParams(c.lookbackBars);

    for (const auto evaluate : {evaluateRecord, evaluateRecordByKernels}) {
      const Record r = runEvaluation(evaluate, s, p);
      // Status, bar count and last index are written for every outcome; 300 bars give a last index
      // of 299.
      EXPECT_SAME_DOUBLE(r[SLOT_STATUS], c.status);
      EXPECT_SAME_DOUBLE(r[SLOT_BAR_COUNT], static_cast<double>(c.bars));
      EXPECT_SAME_DOUBLE(r[SLOT_LAST_INDEX], static_cast<double>(c.bars) - 1.0);
      // A gated record must replace runEvaluation's -12345.678 pre-fill with the quiet-NaN fill in
      // every slot from last close (1) to ADX (13).
      if (c.status != STATUS_OK) {
        for (std::size_t slot = 1; slot <= 13; ++slot) EXPECT_BITS(r[slot], QUIET_NAN_BITS) << slotName(slot);
      }
    }
    // The full oracle comparison also covers the computed slots of the OK cases.
    expectRecord(s, p, c.name);
  }
}

// With no bars nothing may be read through the null pointers, and every lookback, the extremes
// included, must still give status 1 and a last index of 0 - 1 = -1.
TEST(Record, EmptySeriesReadsNothing) {
  const BarSeries empty{nullptr, nullptr, nullptr, nullptr, nullptr, 0};
  for (const std::int32_t lookback : {0, 253, -1, I32_MIN, I32_MAX}) {
    const Params p = defaultParams(lookback);
    for (const auto evaluate : {evaluateRecord, evaluateRecordByKernels}) {
      Record r;
      // Status 1.0 equals this fill, so the NaN checks on slots 1 to 13 are what show that the
      // record was written.
      r.fill(1.0);
      EXPECT_EQ(evaluate(empty, p.data(), r.data()), EvaluateStatus::done);
      EXPECT_SAME_DOUBLE(r[SLOT_STATUS], 1.0);
      EXPECT_SAME_DOUBLE(r[SLOT_BAR_COUNT], 0.0);
      EXPECT_SAME_DOUBLE(r[SLOT_LAST_INDEX], -1.0);
      for (std::size_t slot = 1; slot <= 13; ++slot) EXPECT_BITS(r[slot], QUIET_NAN_BITS) << slotName(slot);
    }
  }
}

// ---------------------------------------------------------------------------
// The momentum score 63 bars before the last one.

enum class Prior { unset, finite, infinite };

struct PriorCase {
  const char* name;
  std::int32_t bars;
  std::int32_t lookbackBars;
  // Added to the lookback with 32-bit wraparound to size the window of closes that the prior score
  // requires to be positive.
  std::int32_t priorExtraBars;
  std::vector<std::pair<std::int32_t, double>> closes;  // (bar index, value)
  // What SLOT_MOMENTUM_PRIOR must hold: the untouched quiet NaN, a finite value equal to
  // momentumScore at bars - 64, or an infinity.
  Prior prior;
};

// Traced through expectedRecord: the prior score is set when n is at least both the wrapped sum
// and 316 and no close in the last sum bars is at or below zero; a sum of zero or less gives no
// window. With 400 bars and sum 253 + 63 = 316 the window starts at index 84, so a zero at 100 or
// -0.0 at 84 unsets the score and a zero at 83 does not. A sum of 401 exceeds 400 bars and unsets
// it, while 400 does not.
const PriorCase priorCases[] = {
    PriorCase{"Bars315", 315, 253, 63, {}, Prior::unset},
    PriorCase{"Bars315NoWindow", 315, 0, 0, {}, Prior::unset},
    PriorCase{"Bars316", 316, 253, 63, {}, Prior::finite},
    PriorCase{"Bars400", 400, 253, 63, {}, Prior::finite},
    PriorCase{"Bars400ZeroInsideWindow", 400, 253, 63, {{100, 0.0}}, Prior::unset},
    PriorCase{"Bars400NegativeZeroInsideWindow", 400, 253, 63, {{84, -0.0}}, Prior::unset},
    PriorCase{"Bars400ZeroJustOutsideWindow", 400, 253, 63, {{83, 0.0}}, Prior::finite},
    PriorCase{"Bars400NaNInsideWindow", 400, 253, 63, {{100, NaN}}, Prior::finite},
    PriorCase{"SumOneMoreThanBars", 400, 253, 148, {}, Prior::unset},
    PriorCase{"SumEqualsBars", 400, 253, 147, {}, Prior::finite},
    // Window of 50 bars; the zero lies before the gate's 300-bar window.
    PriorCase{"NegativeExtraShrinksWindow", 400, 300, -250, {{99, 0.0}}, Prior::finite},
    PriorCase{"NegativeSumEmptyWindow", 400, 0, -5, {{398, 0.0}}, Prior::finite},
    // INT32_MIN + INT32_MIN wraps to 0: no window at all.
    PriorCase{"WrappedSumZero", 400, I32_MIN, I32_MIN, {{398, 0.0}}, Prior::finite},
    // INT32_MIN + -1 wraps to INT32_MAX: more bars than exist.
    PriorCase{"WrappedSumHuge", 400, I32_MIN, -1, {}, Prior::unset},
    // 253 + INT32_MAX wraps to a negative sum: no window, and n exceeds it.
    PriorCase{"ExtraInt32MaxWrapsNegative", 400, 253, I32_MAX, {}, Prior::finite},
    // 253 + (INT32_MAX - 253) is INT32_MAX itself: more bars than exist.
    PriorCase{"SumInt32Max", 400, 253, I32_MAX - 253, {}, Prior::unset},
    // A zero close at a horizon bar outside the window divides by zero.
    PriorCase{"ZeroAtOldestHorizonOutsideWindow", 400, 253, 0, {{400 - 316, 0.0}}, Prior::infinite},
};

TEST(Record, PriorScoreConditions) {
  for (const PriorCase& c : priorCases) {
    SCOPED_TRACE(c.name);
    Series s = walkSeries(static_cast<std::size_t>(c.bars), 316);
    for (const auto& [at, value] : c.closes) s.close[static_cast<std::size_t>(at)] = value;
    Params p = defaultParams(c.lookbackBars);
    p[PARAM_PRIOR_EXTRA_BARS] = c.priorExtraBars;

    for (const auto evaluate : {evaluateRecord, evaluateRecordByKernels}) {
      const Record r = runEvaluation(evaluate, s, p);
      // Every case is built to pass the history gate, and the current score must be finite
      // whatever happens to the prior one.
      ASSERT_SAME_DOUBLE(r[SLOT_STATUS], STATUS_OK);
      EXPECT_TRUE(std::isfinite(r[SLOT_MOMENTUM]));
      switch (c.prior) {
        case Prior::unset:
          EXPECT_BITS(r[SLOT_MOMENTUM_PRIOR], QUIET_NAN_BITS);
          break;
        case Prior::finite:
          EXPECT_TRUE(std::isfinite(r[SLOT_MOMENTUM_PRIOR])) << describe(r[SLOT_MOMENTUM_PRIOR]);
          // c.bars - 64 is 63 bars before the last index c.bars - 1; the slot must equal the
          // kernel's score bit for bit.
          EXPECT_SAME_DOUBLE(r[SLOT_MOMENTUM_PRIOR], momentumScore(s.close.data(), c.bars - 64));
          break;
        case Prior::infinite:
          EXPECT_TRUE(std::isinf(r[SLOT_MOMENTUM_PRIOR])) << describe(r[SLOT_MOMENTUM_PRIOR]);
          break;
      }
    }
    expectRecord(s, p, c.name);
  }
}

// Equal closes everywhere: momentum must be 0 both now and 63 bars back, and the daily RSI exactly
// 50 for a series with no up or down moves.
TEST(Record, FlatSeriesHasZeroMomentumNowAndBefore) {
  Series s = walkSeries(400, 3);
  for (double& c : s.close) c = 25.0;
  const Params p = defaultParams(253);
  const Record r = runEvaluation(evaluateRecord, s, p);
  ASSERT_SAME_DOUBLE(r[SLOT_STATUS], STATUS_OK);
  EXPECT_SAME_DOUBLE(r[SLOT_MOMENTUM], 0.0);
  EXPECT_SAME_DOUBLE(r[SLOT_MOMENTUM_PRIOR], 0.0);
  EXPECT_SAME_DOUBLE(r[SLOT_RSI_DAILY], 50.0);
  expectRecord(s, p, "flat");
}

TEST(Record, OneYearHasWeeklyButNoMonthlyRsi) {
  // 253 weekdays from Wednesday 2019-01-02 end on Friday 2019-12-20, which gives twelve monthly
  // closes but about fifty weekly ones; with the 14-bar RSI period only the weekly RSI is expected
  // to be finite.
  const Series s = walkSeries(253, 12, Ymd{2019, 1, 2});
  const Params p = defaultParams(253);
  const Record r = runEvaluation(evaluateRecord, s, p);
  ASSERT_SAME_DOUBLE(r[SLOT_STATUS], STATUS_OK);
  EXPECT_TRUE(std::isfinite(r[SLOT_RSI_WEEKLY])) << describe(r[SLOT_RSI_WEEKLY]);
  EXPECT_TRUE(std::isnan(r[SLOT_RSI_MONTHLY]));
  expectRecord(s, p, "one year");
}

TEST(Record, NaNLastCloseSpreadsOnlyWhereItIsRead) {
  Series s = walkSeries(400, 21);
  // Only the last bar changes, and it still passes the gate because NaN is not at or below zero.
  s.close.back() = NaN;
  const Params p = defaultParams(253);
  const Record r = runEvaluation(evaluateRecord, s, p);
  ASSERT_SAME_DOUBLE(r[SLOT_STATUS], STATUS_OK);
  // Slots whose kernels read the last close take on its NaN.
  for (const int slot : {SLOT_LAST_CLOSE, SLOT_EMA_A, SLOT_EMA_B, SLOT_EMA_C, SLOT_MOMENTUM, SLOT_AVG_DOLLAR_VOLUME}) {
    EXPECT_TRUE(std::isnan(r[static_cast<std::size_t>(slot)])) << slotName(static_cast<std::size_t>(slot));
  }
  // Not a bar the prior score reads; the RSIs count the NaN step as no move,
  // and the last close never enters a true range.
  for (const int slot : {SLOT_MOMENTUM_PRIOR, SLOT_RSI_DAILY, SLOT_RSI_WEEKLY, SLOT_RSI_MONTHLY, SLOT_ADX,
                         SLOT_HIGH_MAX, SLOT_HIGH_MAX_INDEX}) {
    EXPECT_TRUE(std::isfinite(r[static_cast<std::size_t>(slot)])) << slotName(static_cast<std::size_t>(slot));
  }
  expectRecord(s, p, "NaN last close");
}

TEST(Record, NaNEarlyCloseSpoilsDailyAndWeeklyRsiOnly) {
  Series s = walkSeries(400, 22);
  // Bar 3 is Friday 2001-01-05: among the first rsiPeriod + 1 daily closes
  // and the first weekly close, but not the last bar of its month.
  s.close[3] = NaN;
  // Lookback 0 leaves the gate only the last close to check, and the prior window is then the last
  // 0 + 63 bars, far from bar 3.
  const Params p = defaultParams(0);
  const Record r = runEvaluation(evaluateRecord, s, p);
  ASSERT_SAME_DOUBLE(r[SLOT_STATUS], STATUS_OK);
  // These kernels take in bar 3, and the test expects the NaN to last through to the final bar.
  for (const int slot : {SLOT_EMA_A, SLOT_EMA_B, SLOT_EMA_C, SLOT_RSI_DAILY, SLOT_RSI_WEEKLY}) {
    EXPECT_TRUE(std::isnan(r[static_cast<std::size_t>(slot)])) << slotName(static_cast<std::size_t>(slot));
  }
  // The monthly RSI stays finite because lastPerRun keeps only each month's last close, and bar 3
  // is not one.
  for (const int slot :
       {SLOT_LAST_CLOSE, SLOT_MOMENTUM, SLOT_MOMENTUM_PRIOR, SLOT_AVG_DOLLAR_VOLUME, SLOT_ADX, SLOT_RSI_MONTHLY}) {
    EXPECT_TRUE(std::isfinite(r[static_cast<std::size_t>(slot)])) << slotName(static_cast<std::size_t>(slot));
  }
  expectRecord(s, p, "NaN early close");
}

// An RSI period of INT32_MIN leaves the three RSI slots NaN like any period
// below 1, and must not need arithmetic that overflows on the way.
TEST(Record, RsiPeriodInt32Min) {
  const Series s = walkSeries(400, 8);
  Params p = defaultParams(253);
  p[PARAM_RSI_PERIOD] = I32_MIN;
  const Record r = runEvaluation(evaluateRecord, s, p);
  ASSERT_SAME_DOUBLE(r[SLOT_STATUS], STATUS_OK);
  for (const int slot : {SLOT_RSI_DAILY, SLOT_RSI_WEEKLY, SLOT_RSI_MONTHLY}) {
    EXPECT_TRUE(std::isnan(r[static_cast<std::size_t>(slot)])) << slotName(static_cast<std::size_t>(slot));
  }
  expectRecord(s, p, "RSI period INT32_MIN");
}

// longer gets an extra high, low, close and volume but no extra date, so n() and bars() still
// report 500 bars.
TEST(Record, ElementsBeyondTheBarCountHaveNoEffect) {
  const Series s = walkSeries(500, 5);
  Series longer = s;
  longer.high.push_back(1e9);
  longer.low.push_back(-1e9);
  longer.close.push_back(0.0);
  longer.volume.push_back(NaN);
  // Lookback 500 and I32_MAX windows stretch every reach over the whole series, so any read of
  // index 500 would show in the record.
  Params p = defaultParams(500);
  p[PARAM_HIGH_WINDOW] = I32_MAX;
  p[PARAM_VOLUME_WINDOW] = I32_MAX;
  const Record plain = runEvaluation(evaluateRecord, s, p);
  const Record extended = runEvaluation(evaluateRecord, longer, p);
  for (std::size_t slot = 0; slot < plain.size(); ++slot) {
    // Compared as bits, so a slot that is NaN in one record must be the same NaN in the other.
    EXPECT_BITS(extended[slot], bitsOf(plain[slot])) << slotName(slot);
  }
}

// ---------------------------------------------------------------------------
// Running out of memory for the period series.

#ifdef VELMORANT_FAULT_INJECTION

TEST(RecordFault, LongSeriesReportsOutOfMemory) {
  // 20000 weekdays reaching back to 1930 are long enough for the period series to need the heap,
  // so with allocations failing both evaluators must report outOfMemory.
  const Series s = walkSeries(20000, 9, Ymd{1930, 1, 2});
  const Params p = defaultParams(253);
  {
    // The block bounds the FailingAllocations object, so the expectRecord call after it runs with
    // allocation working again.
    FailingAllocations failing;
    for (const auto evaluate : {evaluateRecord, evaluateRecordByKernels}) {
      EvaluateStatus status = EvaluateStatus::done;
      runEvaluation(evaluate, s, p, &status);
      EXPECT_EQ(status, EvaluateStatus::outOfMemory);
    }
  }
  expectRecord(s, p, "after the switch is reset");
}

TEST(RecordFault, ShortSeriesNeedsNoHeap) {
  // 1200 bars are expected to fit without the heap: both evaluators must return done and match the
  // oracle while every allocation fails.
  const Series s = walkSeries(1200, 10);
  const Params p = defaultParams(253);
  FailingAllocations failing;
  expectRecord(s, p, "1200 bars with failing allocations");
}

TEST(RecordFault, GatedRecordsAllocateNothing) {
  const Series s = walkSeries(20000, 11, Ymd{1930, 1, 2});
  // 20000 bars against a lookback of 20001 give status 1.
  Params p = defaultParams(20001);  // status 1
  FailingAllocations failing;
  // Gated records must return done while allocations fail, so no allocation may happen before the
  // gate decides.
  expectRecord(s, p, "status 1");
  Series bad = s;
  bad.close.back() = 0.0;  // status 2
  // Lookback 253 passes the length check, which leaves the zero last close to give status 2.
  p = defaultParams(253);
  expectRecord(bad, p, "status 2");
}

#endif  // VELMORANT_FAULT_INJECTION

}  // namespace
}  // namespace velmorant_test
