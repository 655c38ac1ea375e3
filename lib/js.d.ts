// Type declarations for 'velmorant/js' (CommonJS): the JavaScript engine's
// three functions, with the same signatures as the native ones.
export { computeSymbol, emaLast, version } from '../index';
