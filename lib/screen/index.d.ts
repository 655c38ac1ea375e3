// Types of `velmorant/screen`: the CSV reader, the input walk, a whole
// screen, the RS rating, the trend filter and the screen's fields.
import type { DecodedRecord, Params, ParamOverrides } from '../../index.js';

/** One symbol's bars as read, oldest first; dates are YYYYMMDD numbers. */
export interface SymbolBars {
  symbol: string;
  dates: Int32Array;
  high: Float64Array;
  low: Float64Array;
  close: Float64Array;
  volume: Float64Array;
  /** Present when high, low and close were scaled by Adj Close / Close. */
  adjusted?: true;
}

/**
 * Rows skipped without refusing the file, per kind, and the line of the
 * first of each kind counted.
 */
export interface SkippedRows {
  /** Rows whose high, low and close are all empty or null. */
  missingDays: number;
  /** Later rows of a date already read, with other values (the first row is kept). */
  repeatedDates: number;
  /** Rows with some of high, low and close (or an adjusting Adj Close) empty or null. */
  incompleteBars: number;
  firstSkipped: { missingDays?: number; repeatedDates?: number; incompleteBars?: number };
}

export interface ParsedFile extends SkippedRows {
  symbols: SymbolBars[];
  /** Data rows read as bars (repeated dates included). */
  rows: number;
}

export interface ReadOptions {
  /** Ignore Adj Close columns. */
  raw?: boolean;
  /** Field order of slashed or dotted dates. */
  dateFormat?: 'ymd' | 'mdy' | 'dmy';
  [option: string]: unknown;
}

/** A file or line that could not be read; `line` is 0 for the whole file. */
export class InputError extends Error {
  readonly file: string;
  readonly line: number;
  readonly reason: string;
}

/** Reads one daily-bar CSV file; every failure is an InputError. */
export function readBarsFile(file: string | Uint8Array, options?: ReadOptions): ParsedFile;
/** Parses the text of one daily-bar CSV file. */
export function parseBars(text: string, options?: ReadOptions & { file?: string; symbol?: string }): ParsedFile;

export interface InputFile {
  /** The path as text to show (bytes that are not UTF-8 written as \xNN). */
  file: string;
  /** The path to open: a string, or a Buffer (a Uint8Array) when the name is not UTF-8. */
  path: string | Uint8Array;
  /** The symbol the file name stands for. */
  symbol: string;
  /** Its size in bytes when walked. */
  size?: number;
  /** Its size, times and inode when walked, which the screen's cache compares. */
  stamp?: string;
}

export interface Skip {
  file: string;
  /** 0 when the whole file is meant. */
  line: number;
  reason: string;
}

/** Expands files and folders into the regular files to read. */
export function collectInputs(paths: ReadonlyArray<string | Uint8Array>): { files: InputFile[]; problems: Skip[] };

/**
 * Options of screen(), each checked before any file is read: an unknown
 * option or a value of the wrong kind is a TypeError naming it, a value out
 * of range (dateFormat 'ydm', workers 0) a RangeError. An option given as
 * undefined is absent.
 */
export interface ScreenOptions {
  /** Files and folders, at least one; leave it out (and `inputs`) to screen the built-in sample. */
  paths?: string[];
  /** What collectInputs found, instead of walking `paths`. */
  inputs?: { files: InputFile[]; problems: Skip[] };
  sample?: { symbols?: number; years?: number; seed?: number };
  /** Named parameters over the defaults, as computeBars takes them, or a parameter vector. */
  params?: ParamOverrides | Params | null;
  /** Ignore Adj Close columns. */
  raw?: boolean;
  /** 'auto' (csv-parse only for files with quotes) or 'csv-parse' for every file. */
  parser?: 'auto' | 'csv-parse';
  /** Worker threads, 1 or more (default one per core; at most two per core and one per task). */
  workers?: number;
  /** Heap limit of each worker, in MiB. */
  workerMemoryMb?: number;
  /** Read files larger than this many bytes in parts of this size. */
  partBytes?: number;
  /** Trend filter: how far below the high the close may be, in percent. */
  nearHighPct?: number;
  /** The averages of the trend filter: the record's EMAs (default) or the fields' simple averages. */
  trend?: 'ema' | 'sma';
  /** Weekdays a symbol's last bar may lag the universe's latest bar, 0 or more. */
  maxStale?: number;
  dateFormat?: 'ymd' | 'mdy' | 'dmy';
  /** Which rated rows the reports show: only these symbols... */
  only?: Iterable<string> | null;
  /** ...only those that pass the trend filter... */
  onlyPassing?: boolean;
  /** ...only those trading at least this much a day (average close x volume)... */
  minValue?: number;
  /**
   * ...only those for which this filter expression holds, such as
   * "rsiDaily > 60 and adx >= 25" (see "Filter expressions" in the screener
   * guide), read against the run's columns before anything is read: a
   * mistake in it is a RangeError whose message shows the expression with
   * carets under the fault...
   */
  where?: string | null;
  /**
   * ...in this order (default: by rating): key is a column name in any case
   * (an unknown one is a RangeError, before anything is read)...
   */
  sort?: { key: string; direction: 'asc' | 'desc' | null } | null;
  /** ...the first `top` of them (0: all). */
  top?: number;
  /**
   * The columns of the table and the CSV, in order, named in any case ('rs'
   * is 'rating'); an unknown name is a RangeError. JSON and JSON Lines carry
   * every column whatever this says.
   */
  columns?: string[] | null;
  /**
   * A symbol of the screened data (a file of its own, or a symbol of the
   * sample) to measure every other symbol against; it is not rated itself
   * (status 'BENCHMARK'). One that cannot serve is a BenchmarkError.
   */
  benchmark?: string;
  /**
   * The folder of the screen's cache: a later screen of the same files reads only what
   * they gained since (default false: no cache, every file read whole).
   */
  cache?: string | false;
  onProgress?: (done: number, total: number) => void;
  /** Groups of symbols, as readGroupsFile reads them: every row gets its group fields and its group's rating and rank. */
  groups?: Groups;
  /** An earlier screen's shown rows (its JSON or JSON Lines output, read): the reports give each row shown its change. */
  previous?: { file?: string; format?: string; symbols: string[] };
}

/**
 * A groups file as read: the group columns' names in the file's order, and
 * per symbol its values in that order (null for an empty cell).
 */
export interface Groups {
  file?: string;
  columns: string[];
  bySymbol: Map<string, Array<string | null>>;
}

/** One group of the first group column, as the screen rated it. */
export interface GroupSummary {
  group: string;
  /** 1 for the highest groupRating; equal ratings share a rank. null without a rated symbol. */
  groupRank: number | null;
  /** The median RS rating of the group's rated symbols; null without one. */
  groupRating: number | null;
  symbols: number;
  ratedSymbols: number;
  passing: number;
  /** The group's highest-rated symbol. */
  top: string | null;
}

/** What a row carries in a screen with groups. */
export interface GroupFields {
  /** The row's value in each group column (null: none). */
  groups?: Readonly<Record<string, string | null>>;
  groupRating?: number | null;
  groupRank?: number | null;
}

/** Why the benchmark option cannot be used: not among the inputs, unreadable, too short, a close not above zero... */
export class BenchmarkError extends Error {
  /** The benchmark's name, normalised. */
  readonly symbol: string;
  readonly reason: string;
}

/** The settings of one screen, made once from its options and frozen. */
export interface ScreenSettings {
  /** The files and folders given (empty for the sample). */
  readonly paths: readonly string[];
  /** The built-in universe screened, or null when files were read. */
  readonly sample: { readonly symbols: number; readonly years: number; readonly seed: number; readonly bars?: number } | null;
  /** How bar files are read. */
  readonly read: { readonly raw: boolean; readonly parser?: string; readonly dateFormat?: 'ymd' | 'mdy' | 'dmy' };
  /** The record parameter vector. */
  readonly params: readonly number[];
  readonly nearHighPct: number;
  readonly trend: 'ema' | 'sma';
  readonly maxStale: number;
  /** Which rated rows the reports show, and the columns of the table and the CSV. */
  readonly view: {
    readonly top: number;
    /** key: the column's own name. */
    readonly sort: { key: string; direction: 'asc' | 'desc' | null } | null;
    readonly minValue: number;
    readonly onlyPassing: boolean;
    readonly only: readonly string[] | null;
    /** The columns' own names, or null for each output's defaults. */
    readonly columns: readonly string[] | null;
    readonly where: string | null;
  };
  readonly workers?: number;
  readonly workerMemoryMb?: number;
  readonly partBytes?: number;
  /** The folder of the screen's cache, or null for none. */
  readonly cache: string | null;
  /** The groups file's name and columns, or null without one. */
  readonly groups: { readonly file: string | null; readonly columns: readonly string[] } | null;
  /** The earlier screen compared with, or null. */
  readonly diff: { readonly file: string | null; readonly format: string | null } | null;
  /** The benchmark's dates (YYYYMMDD) and closes as read, or null without one; file is null for the sample. */
  readonly benchmark: {
    readonly symbol: string;
    readonly file: string | null;
    readonly dates: Int32Array;
    readonly close: Float64Array;
  } | null;
}

/** The trend filter's checks with the EMAs (trend 'ema', the default). */
export interface EmaTrendChecks {
  aboveEmaA: boolean;
  aboveEmaB: boolean;
  aboveEmaC: boolean;
  emaBAboveEmaC: boolean;
  nearHigh: boolean;
  momentumRising: boolean;
}

/** The trend filter's checks with the simple averages (trend 'sma'). */
export interface SmaTrendChecks {
  aboveSma50: boolean;
  aboveSma150: boolean;
  aboveSma200: boolean;
  sma150AboveSma200: boolean;
  nearHigh: boolean;
  momentumRising: boolean;
}

export type TrendChecks = EmaTrendChecks | SmaTrendChecks;

/**
 * The screen's fields of a symbol (docs/indicators.md, "Screen fields"),
 * NaN where its history does not define one; JSON writes NaN as null.
 */
export interface ScreenFields {
  /** Percent change of the close over 1, 5, 21 and 63 bars. */
  change1d: number;
  change5d: number;
  change21d: number;
  change63d: number;
  /** Percent above the lowest low of the last 253 bars. */
  fromLowPct: number;
  /** Wilder's average true range over 14 bars, and as a percent of the close. */
  atr14: number;
  atrPct: number;
  /** The last volume over avgVolume50. */
  relVolume: number;
  /** Mean volume of the 50 bars before the last. */
  avgVolume50: number;
  /** Means of the last 50, 150 and 200 closes. */
  sma50: number;
  sma150: number;
  sma200: number;
}

/** The names of ScreenFields in the order of their slots. */
export type FieldName = keyof ScreenFields;

interface SymbolRow extends GroupFields {
  symbol: string;
  bars: number;
  /** 'YYYY-MM-DD', or null without bars. */
  firstDate: string | null;
  lastDate: string | null;
  record: DecodedRecord;
  /** The fields (ScreenFields), in the order of FIELD_NAMES. */
  fields: Float64Array;
  /**
   * With a benchmark: rsLine, rsLineHigh (1 or 0), relPerf63, relPerf126 and
   * relPerf252 in that order (docs/indicators.md, "Benchmark fields").
   */
  relative?: Float64Array;
  /** What the checks of the symbol's bars found, as plain text; empty when nothing. */
  warnings: string[];
}

export interface RatedRow extends SymbolRow {
  /** RS rating, 1 to 99. */
  rating: number;
  fromHighPct: number;
  /** Average traded value in currency. */
  avgValue: number;
  passes: boolean;
  checks: TrendChecks;
}

export interface UnratedRow extends SymbolRow {
  /** BAD_BAR: a bar whose close lies outside its low-high range (or low above high), named in `reason`. */
  /** BENCHMARK: the symbol of the benchmark option, the yardstick of the others. */
  status: 'SHORT_HISTORY' | 'BAD_PRICE' | 'OK' | 'STALE' | 'BAD_BAR' | 'BENCHMARK';
  reason: string;
  /**
   * For a history too short for a record (SHORT_HISTORY, at least one bar):
   * what it defines of the record, from the record's own kernels; NaN until
   * each has enough bars.
   */
  partial?: { lastClose: number; emaA: number; emaB: number; emaC: number; rsiDaily: number };
}

export interface ScreenResult {
  /** The run's settings; every report and `show` reads them from here. */
  settings: ScreenSettings;
  source:
    | { kind: 'files'; paths: string[]; files: number; unreadablePaths: number }
    | { kind: 'sample'; symbols: number; years: number; seed: number; firstDate: string; lastDate: string };
  /** The same as settings.params, settings.nearHighPct and settings.maxStale. */
  params: number[];
  nearHighPct: number;
  maxStale: number;
  /** The universe's latest bar, 'YYYY-MM-DD'. */
  universeEnd: string | null;
  /** Best rating first. */
  rated: RatedRow[];
  unrated: UnratedRow[];
  /** Files that could not be read, with the line and reason. */
  skipped: Skip[];
  /** Symbols left out of a later file because an earlier file had them. */
  clashes: Array<Skip & { symbol: string; keptFrom: string }>;
  /**
   * .txt files that are not bar data, and per kind of row skipped the files
   * with such rows: how many, and the line of the first.
   */
  files?: { ignored: number } & {
    [kind in Exclude<keyof SkippedRows, 'firstSkipped'>]: Array<{ file: string; count: number; line: number }>;
  };
  /** Adjustments the run made, such as a capped worker count. */
  notices?: string[];
  /** With the groups option: the groups of the first group column, strongest first. */
  groups?: { file: string | null; column: string; columns: string[]; list: GroupSummary[] };
  stats: {
    tasks: number; symbols: number; rows: number; workers: number;
    /** With a cache: the files taken from it as they were, read on from where the last screen stopped, read whole. */
    cache: { reused: number; appended: number; whole: number } | null;
    [more: string]: unknown;
  };
}

export function screen(options?: ScreenOptions): Promise<ScreenResult>;

/** Ratings 1..99 by mid-rank percentile; null for NaN scores. */
export function rsRatings(scores: ArrayLike<number>): Array<number | null>;

export interface TrendInput {
  lastClose: number;
  emaA: number;
  emaB: number;
  emaC: number;
  highMax: number;
  momentum: number;
  momentumPrior: number;
}

/** The values the trend filter with the simple averages reads. */
export interface SmaTrendInput {
  lastClose: number;
  sma50: number;
  sma150: number;
  sma200: number;
  highMax: number;
  momentum: number;
  momentumPrior: number;
}

export function trendChecks(record: TrendInput, options?: { nearHighPct?: number; trend?: 'ema' }): EmaTrendChecks & { passes: boolean };
export function trendChecks(values: SmaTrendInput, options: { nearHighPct?: number; trend: 'sma' }): SmaTrendChecks & { passes: boolean };
/** Percent distance of the close below the window high (0 at the high). */
export function fromHighPct(record: { lastClose: number; highMax: number }): number;
/** Weekdays after `fromKey` up to and including `toKey` (YYYYMMDD numbers). */
export function weekdaysBetween(fromKey: number, toKey: number): number;
export function isStale(lastKey: number, universeEndKey: number, maxStale?: number): boolean;

/** Reads a groups file (a CSV of symbol or ticker and group columns); an InputError names the file and line of a mistake. */
export function readGroupsFile(file: string, options?: { reserved?: readonly string[] }): Groups;
/** The same from the file's text. */
export function parseGroups(text: string, file: string, options?: { reserved?: readonly string[] }): Groups;

export function normaliseSymbol(text: string): string;
export function symbolFromFileName(file: string): string;

export const DEFAULT_NEAR_HIGH_PCT: number;
export const DEFAULT_MAX_STALE_WEEKDAYS: number;

/** The fields' names in the order of their slots (RatedRow.fields, computeFields). */
export const FIELD_NAMES: readonly FieldName[];
/**
 * The fields of one symbol's bars, oldest first, in the order of FIELD_NAMES;
 * NaN where the bars do not define one.
 */
export function computeFields(bars: {
  high: ArrayLike<number>;
  low: ArrayLike<number>;
  close: ArrayLike<number>;
  volume: ArrayLike<number>;
}): Float64Array;
