// Type declarations for 'velmorant/js' (ES module): the three functions as
// named exports and, together, as the default export.
import { computeSymbol, emaLast, version } from './js.js';

export { computeSymbol, emaLast, version };
declare const engine: {
  readonly computeSymbol: typeof computeSymbol;
  readonly emaLast: typeof emaLast;
  readonly version: typeof version;
};
export default engine;
