// Type declarations for the ES-module entry: the same surface as the
// CommonJS entry, with the whole module object also as the default export.
export * from '../index.js';
import * as velmorant from '../index.js';
export default velmorant;
