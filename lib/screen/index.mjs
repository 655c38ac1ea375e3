// `velmorant/screen` for ES modules: the same objects as the CommonJS entry.
import pkg from './index.js';

export const {
  readBarsFile,
  parseBars,
  InputError,
  collectInputs,
  readGroupsFile,
  parseGroups,
  screen,
  BenchmarkError,
  rsRatings,
  trendChecks,
  fromHighPct,
  isStale,
  weekdaysBetween,
  normaliseSymbol,
  symbolFromFileName,
  DEFAULT_NEAR_HIGH_PCT,
  DEFAULT_MAX_STALE_WEEKDAYS,
  FIELD_NAMES,
  computeFields,
} = pkg;

export default pkg;
