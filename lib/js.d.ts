// Type declarations for 'velmorant/js' (CommonJS): the JavaScript engine's
// three functions, with the native module's strict signatures.
export { computeSymbol } from '../index';

/** Last EMA value of a Float64Array (other values throw "values must be Float64Array"). */
export function emaLast(values: Float64Array, period: number): number;

/** Identification string, e.g. "velmorant-js 2.1 (JavaScript, N-API 8)". */
export function version(): string;
