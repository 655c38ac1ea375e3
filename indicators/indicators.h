// The numeric kernels over read-only arrays of doubles, one header each.
//
// Every kernel is a single forward pass with no allocation. Each recurrence
// lives in exactly one place: a small state struct with inline step and
// finish functions in the kernel's header. The whole-series kernels loop over
// those steps, and the record's single pass drives the same steps for all
// indicators at once, so both give bit-identical results.
#pragma once

#include "indicators/adx.h"
#include "indicators/double_pair.h"
#include "indicators/ema.h"
#include "indicators/floating_point.h"
#include "indicators/momentum.h"
#include "indicators/rsi.h"
#include "indicators/window_stats.h"
