// Types of `velmorant/screen`: the CSV reader, the input walk, a whole
// screen, the RS rating and the trend filter.
import type { DecodedRecord, Params } from '../../index.js';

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

export interface ParsedFile {
  symbols: SymbolBars[];
  /** Data rows read. */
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
}

export interface Skip {
  file: string;
  /** 0 when the whole file is meant. */
  line: number;
  reason: string;
}

/** Expands files and folders into the regular files to read. */
export function collectInputs(paths: ReadonlyArray<string | Uint8Array>): { files: InputFile[]; problems: Skip[] };

export interface ScreenOptions {
  /** Files and folders; none (and no `inputs`) screens the built-in sample. */
  paths?: string[];
  /** What collectInputs found, instead of `paths`. */
  inputs?: { files: InputFile[]; problems: Skip[] };
  sample?: { symbols?: number; years?: number; seed?: number };
  params?: Params;
  raw?: boolean;
  workers?: number;
  /** Trend filter: how far below the high the close may be, in percent. */
  nearHighPct?: number;
  /** Weekdays a symbol's last bar may lag the universe's latest bar. */
  maxStale?: number;
  dateFormat?: 'ymd' | 'mdy' | 'dmy';
  onProgress?: (done: number, total: number) => void;
}

export interface TrendChecks {
  aboveEmaA: boolean;
  aboveEmaB: boolean;
  aboveEmaC: boolean;
  emaBAboveEmaC: boolean;
  nearHigh: boolean;
  momentumRising: boolean;
}

interface SymbolRow {
  symbol: string;
  bars: number;
  /** 'YYYY-MM-DD', or null without bars. */
  firstDate: string | null;
  lastDate: string | null;
  record: DecodedRecord;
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
  status: 'SHORT_HISTORY' | 'BAD_PRICE' | 'OK' | 'STALE' | 'BAD_BAR';
  reason: string;
}

export interface ScreenResult {
  source:
    | { kind: 'files'; paths: string[]; files: number; unreadablePaths: number }
    | { kind: 'sample'; symbols: number; years: number; seed: number; firstDate: string; lastDate: string };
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
  /** .txt files that are not bar data, and files with missing days. */
  files?: { ignored: number; missingDays: Array<{ file: string; count: number }> };
  /** Adjustments the run made, such as a capped worker count. */
  notices?: string[];
  stats: { tasks: number; symbols: number; rows: number; workers: number; [more: string]: unknown };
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

export function trendChecks(record: TrendInput, options?: { nearHighPct?: number }): TrendChecks & { passes: boolean };
/** Percent distance of the close below the window high (0 at the high). */
export function fromHighPct(record: { lastClose: number; highMax: number }): number;
/** Weekdays after `fromKey` up to and including `toKey` (YYYYMMDD numbers). */
export function weekdaysBetween(fromKey: number, toKey: number): number;
export function isStale(lastKey: number, universeEndKey: number, maxStale?: number): boolean;

export function normaliseSymbol(text: string): string;
export function symbolFromFileName(file: string): string;

export const DEFAULT_NEAR_HIGH_PCT: number;
export const DEFAULT_MAX_STALE_WEEKDAYS: number;
