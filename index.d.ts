// Type declarations for velmorant: the native functions and the named
// helpers around them.

/** Names of the parameter-vector entries, in index order. */
export type ParamName =
  | 'lookbackBars'
  | 'priorExtraBars'
  | 'highWindow'
  | 'volumeWindow'
  | 'emaPeriodA'
  | 'emaPeriodB'
  | 'emaPeriodC'
  | 'rsiPeriod'
  | 'adxPeriod';

/** Names of the 16 record slots, in slot order. */
export type SlotName =
  | 'status'
  | 'lastClose'
  | 'emaA'
  | 'emaB'
  | 'emaC'
  | 'momentum'
  | 'momentumPrior'
  | 'avgDollarVolume'
  | 'highMax'
  | 'highMaxIndex'
  | 'rsiDaily'
  | 'rsiWeekly'
  | 'rsiMonthly'
  | 'adx'
  | 'lastIndex'
  | 'barCount';

/** Status codes held in record slot 0. */
export type StatusCode = 0 | 1 | 2;
export type StatusName = 'OK' | 'SHORT_HISTORY' | 'BAD_PRICE';

/** A parameter vector: an Int32Array of at least 9 entries (see PARAM). */
export type Params = Int32Array;

/** The raw record returned by computeSymbol: 16 doubles (see SLOT). */
export type SymbolRecord = Float64Array;

/** Named parameter values, as accepted by defaultParams. */
export type ParamOverrides = { readonly [K in ParamName]?: number };

/**
 * A record with one field per slot, in slot order. Slots that were not
 * computed hold NaN; with a status other than OK only status, lastIndex and
 * barCount are numbers. Traded value is `avgValue`, in the price currency
 * (the raw record's slot 7, avgDollarVolume, holds it in units of
 * DOLLAR_VOLUME_SCALE).
 */
export interface DecodedRecord {
  status: StatusCode;
  lastClose: number;
  emaA: number;
  emaB: number;
  emaC: number;
  momentum: number;
  momentumPrior: number;
  /** Mean close × volume over volumeWindow bars, in the price currency. */
  avgValue: number;
  highMax: number;
  /** Index (from 0 at the oldest bar) of the first bar holding highMax. */
  highMaxIndex: number;
  rsiDaily: number;
  rsiWeekly: number;
  rsiMonthly: number;
  adx: number;
  lastIndex: number;
  barCount: number;
  /** The status as a name; 'UNKNOWN' for a code outside 0–2. */
  statusName: StatusName | 'UNKNOWN';
}

/**
 * A date: a YYYYMMDD number; a 'YYYY-MM-DD' or 'YYYYMMDD' string, optionally
 * followed by 'T' or a space and a time of day (the date as written counts);
 * epoch milliseconds (a number of 1e11 or more) or a Date. A Date or epoch
 * milliseconds at exactly local midnight means that local day; any other
 * instant means its UTC day — so `new Date(2024, 0, 5)` and
 * `new Date('2024-01-05')` both mean 2024-01-05 in every time zone.
 */
export type BarDate = number | string | Date;

/**
 * One daily bar. Prices are finite numbers or decimal text ('12.5', '1e3';
 * not '0x20' or 'Infinity'), read as the CSV reader reads a field. A volume
 * that is absent, null, empty or 'null' is not known (NaN; the traded value
 * is then NaN); a negative one is refused. Other fields (open, …) are
 * ignored; the keys are lower case.
 */
export interface Bar {
  date: BarDate;
  high: number | string;
  low: number | string;
  close: number | string;
  volume?: number | string | null;
  open?: number | string;
  [field: string]: unknown;
}

/** The five arrays computeSymbol reads. */
export interface BarArrays {
  dates: Int32Array;
  high: Float64Array;
  low: Float64Array;
  close: Float64Array;
  volume: Float64Array;
}

// ---- native functions ----

/**
 * Computes one instrument's record from its daily bars, oldest first.
 * dates are YYYYMMDD integers; the price arrays must be at least as long as
 * dates. Throws TypeError for arguments of the wrong kind or length.
 */
export function computeSymbol(
  dates: Int32Array,
  high: Float64Array,
  low: Float64Array,
  close: Float64Array,
  volume: Float64Array,
  params: Params,
): SymbolRecord;

/**
 * Last value of the exponential moving average of `values` with the given
 * period. The package entry also takes plain arrays and other typed arrays of
 * numbers (copied); the engines themselves ('velmorant/js', the native
 * module) take only a Float64Array.
 */
export function emaLast(values: Float64Array | readonly number[] | Exclude<ArrayBufferView, DataView>, period: number): number;

/** Identification string of the compiled module. */
export function version(): string;

/**
 * Which engine answers the three functions above: 'native' (the compiled
 * module) or 'js' (the JavaScript engine, used when the compiled module does
 * not load, or when VELMORANT_ENGINE=js). Both give the same records.
 */
export const engine: 'native' | 'js';

// ---- helpers ----

/**
 * The parameter vector with the defaults (253, 63, 253, 50, 50, 150, 200, 14, 14),
 * the named entries replaced by `overrides`. Throws TypeError for an unknown
 * name or a value that is not a 32-bit integer.
 */
export function defaultParams(overrides?: ParamOverrides | null): Params;

/** Names each slot of a record. Throws TypeError if fewer than 16 values are given. */
export function decodeRecord(record: ArrayLike<number>): DecodedRecord;

/**
 * computeSymbol over an array of bar objects, oldest first or newest first,
 * decoded. `params` is an object of named parameters merged over the
 * defaults, or a parameter vector. Throws TypeError naming the bar index,
 * the field and the value for a bad date, a field that is not a finite
 * number or decimal text, a negative volume, capitalised keys, a repeated
 * date or dates out of order, and for unknown or non-integer parameters.
 */
export function computeBars(bars: readonly Bar[], params?: ParamOverrides | Params | null): DecodedRecord;

/**
 * A price history that grows one bar at a time, whose record is at every
 * moment exactly (bit for bit) what computeBars returns for all its bars.
 * push costs the same for every bar; record() costs up to the longer of
 * highWindow and volumeWindow bars. Runs on the JavaScript engine's kernels
 * whatever `engine` is.
 */
export interface Series {
  /** The number of bars. */
  readonly length: number;
  /**
   * Appends a bar dated after the last one and returns the new length.
   * Throws TypeError for a bad date or value (as computeBars) and RangeError
   * for a date that does not come after the last bar's; the series is then
   * unchanged.
   */
  push(bar: Bar): number;
  /**
   * Replaces the last bar (today's bar as it forms); its date must come after
   * the bar before it. Throws RangeError on an empty series; otherwise the
   * same checks as push.
   */
  replaceLast(bar: Bar): void;
  /** What computeBars returns for all bars so far. */
  record(): DecodedRecord;
  /** What computeSymbol returns for all bars so far: the 16-slot record. */
  rawRecord(): SymbolRecord;
  /** The series as plain data (for JSON.stringify); restoreSeries takes it back. */
  toJSON(): SavedSeries;
}

/**
 * A saved series, as series.toJSON() gives it: versioned, with the parameters
 * by name and every number kept exactly (-0, NaN and the infinities as
 * strings). Its other fields are internal.
 */
export interface SavedSeries {
  readonly format: 'velmorant-series';
  readonly version: number;
  readonly params: Readonly<Record<ParamName, number>>;
  readonly bars: number;
  readonly [field: string]: unknown;
}

/**
 * A new, empty series. `params` as computeBars takes it: named overrides of
 * the defaults, a parameter vector (copied), or nothing for the defaults.
 */
export function createSeries(params?: ParamOverrides | Params | null): Series;

/**
 * A series from what series.toJSON() gave, as an object or as JSON text.
 * Throws TypeError for a state of another format or version, or a damaged
 * one (wrong shape, a non-finite count, lengths that do not fit).
 */
export function restoreSeries(saved: SavedSeries | string): Series;

/** Packs bar objects into the arrays computeSymbol reads, oldest first; same checks as computeBars. */
export function barsToArrays(bars: readonly Bar[]): BarArrays;

/** The YYYYMMDD integer for a date in any BarDate form, or NaN when it is not a real calendar date in one. */
export function toDateKey(value: unknown): number;

/** Name of a status code. */
export function statusName(code: number): StatusName | 'UNKNOWN';

// ---- constants ----

/** Parameter-vector index of each named parameter. */
export const PARAM: Readonly<{
  lookbackBars: 0;
  priorExtraBars: 1;
  highWindow: 2;
  volumeWindow: 3;
  emaPeriodA: 4;
  emaPeriodB: 5;
  emaPeriodC: 6;
  rsiPeriod: 7;
  adxPeriod: 8;
}>;

/** Record slot of each named value. */
export const SLOT: Readonly<{
  status: 0;
  lastClose: 1;
  emaA: 2;
  emaB: 3;
  emaC: 4;
  momentum: 5;
  momentumPrior: 6;
  avgDollarVolume: 7;
  highMax: 8;
  highMaxIndex: 9;
  rsiDaily: 10;
  rsiWeekly: 11;
  rsiMonthly: 12;
  adx: 13;
  lastIndex: 14;
  barCount: 15;
}>;

export const STATUS: Readonly<{ OK: 0; SHORT_HISTORY: 1; BAD_PRICE: 2 }>;
export const STATUS_OK: 0;
export const STATUS_SHORT_HISTORY: 1;
export const STATUS_BAD_PRICE: 2;

export const PARAM_NAMES: readonly ParamName[];
export const SLOT_NAMES: readonly SlotName[];
/** Status names indexed by status code. */
export const STATUS_NAMES: readonly StatusName[];
/** The defaults used by defaultParams. */
export const DEFAULT_PARAMS: Readonly<Record<ParamName, number>>;
/** Fewest bars for which a record can have status OK, whatever lookbackBars says. */
export const MIN_HISTORY_BARS: 253;
/** The raw record's slot 7 (avgDollarVolume) is in units of this many of the price currency. */
export const DOLLAR_VOLUME_SCALE: 10000000;
