'use strict';
// What kind of typed array a value is, and how many elements it has, asked
// of the engine's own internal slots: the %TypedArray%.prototype getters
// answer for any typed array of any realm (including subclasses and views
// at a byte offset), and are not fooled by an overridden `length`, a
// Symbol.toStringTag or a proxy. A view whose buffer was detached has
// length 0.

const TypedArrayPrototype = Object.getPrototypeOf(Int8Array.prototype);
const tagGetter = Object.getOwnPropertyDescriptor(TypedArrayPrototype, Symbol.toStringTag).get;
const lengthGetter = Object.getOwnPropertyDescriptor(TypedArrayPrototype, 'length').get;

// 'Int32Array', 'Float64Array', ... for a typed array, undefined otherwise.
function typedArrayKind(value) {
  return tagGetter.call(value);
}

// Element count of a value already known to be a typed array.
function typedArrayLength(view) {
  return lengthGetter.call(view);
}

// Element counts are signed 32-bit in the kernels: arrays of 2^31 elements
// or more are capped, so only elements that exist are read.
const MAX_COUNT = 0x7fffffff;
function elementCount(length) {
  return length < MAX_COUNT ? length : MAX_COUNT;
}

module.exports = { typedArrayKind, typedArrayLength, elementCount };
