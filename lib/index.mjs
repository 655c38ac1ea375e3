// Package entry for ES modules: the same objects as the CommonJS entry.
import pkg from './index.js';

export const {
  computeSymbol,
  emaLast,
  version,
  engine,
  computeBars,
  createSeries,
  restoreSeries,
  defaultParams,
  decodeRecord,
  barsToArrays,
  toDateKey,
  statusName,
  PARAM,
  SLOT,
  STATUS,
  PARAM_NAMES,
  SLOT_NAMES,
  STATUS_NAMES,
  DEFAULT_PARAMS,
  STATUS_OK,
  STATUS_SHORT_HISTORY,
  STATUS_BAD_PRICE,
  MIN_HISTORY_BARS,
  DOLLAR_VOLUME_SCALE,
} = pkg;

export default pkg;
