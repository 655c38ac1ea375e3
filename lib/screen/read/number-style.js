'use strict';
// How a file writes its numbers, decided from the file's own values
// whatever its delimiter: with a decimal point (thousands grouped by
// commas, 1,035.50), or with a decimal comma (thousands grouped by points
// or spaces, 1.035,50 and 1 035,50). fields.js reads a number in either
// style; this module decides which one a file is read in.
//
// A value is evidence of a style when only that style reads it: 77,46,
// 0,5, 1.035,50, 1 035,50 and 1.035.500 only with a decimal comma; 77.46,
// 77.4600 and 1,035.50 only with a decimal point. A value that reads both
// ways (77.460, 1,035) takes the file's style, and one that reads the same
// either way (an integer) says nothing.
//
// A file is read with a decimal point until a value shows a decimal comma.
// It is then read again from its first row with a decimal comma, so that
// every value it gives is read in that style (77.460 in such a file is
// 77460); a value that only a decimal point reads then refuses the file,
// naming the two lines that disagree. Nothing is looked at twice on the
// way of a value that reads: a value is tried in the other style only when
// it does not read in the current one, which for an ordinary file is
// never. A decimal-comma file is usually found out at its first row.

const { InputError, describeField } = require('../input-error');
const { numberAt } = require('./fields');
const { DISPLAY } = require('./header-plan');

// Thrown by the row reader (and caught in readInFileStyle) when a number
// field does not read in the plan's style but does in the other one.
class StyleEvidence {
  constructor(line, role, text, decimalComma) {
    this.line = line;
    this.role = role;
    this.text = text;
    this.decimalComma = decimalComma; // the style the field reads in
  }

  describe() {
    return `${DISPLAY[this.role]} ${describeField(this.text)}`;
  }
}

// The field b[from, to) of `role`, which does not read in the style of
// `decimalComma`, as evidence of the other style; null when it does not
// read in that one either.
function otherStyleEvidence(b, from, to, decimalComma, line, role) {
  if (Number.isNaN(numberAt(b, from, to, !decimalComma))) return null;
  return new StyleEvidence(line, role, b.toString('utf8', from, to), !decimalComma);
}

// The plan read with a decimal comma: a copy of `plan`, one per plan, so
// that what is made once per plan (the fast path's form of it) stays made.
const commaPlans = new WeakMap();
function withDecimalComma(plan) {
  let p = commaPlans.get(plan);
  if (p === undefined) {
    p = { ...plan, decimalComma: true };
    commaPlans.set(plan, p);
  }
  return p;
}

function styleName(decimalComma) {
  return decimalComma ? 'a decimal comma' : 'a decimal point';
}

// The refusal of a file that has both: at the later of the two lines,
// naming the other.
function mixedStyles(file, comma, point) {
  const [at, other] = point.line >= comma.line ? [point, comma] : [comma, point];
  const but = other.line === at.line
    ? `${other.describe()} on the same line has ${styleName(other.decimalComma)}`
    : `line ${other.line} has ${styleName(other.decimalComma)} (${other.describe()})`;
  return new InputError(file, at.line, `${at.describe()} has ${styleName(at.decimalComma)}, but ${but}; `
    + 'write every number of the file with the same decimal separator');
}

// Reads a file with `read(decimalComma)`, first with a decimal point and,
// when that shows a decimal comma, again from the start with one;
// `onDecimalComma()` is told when that happens. Returns what the read that
// stands returns. A file with both kinds of evidence is an InputError, or,
// with `mixed` given, whatever mixed() returns (a part of a file, whose
// lines only the whole file numbers rightly).
function readInFileStyle(read, file, { onDecimalComma, mixed } = {}) {
  try {
    return read(false);
  } catch (err) {
    if (!(err instanceof StyleEvidence)) throw err;
    if (onDecimalComma) onDecimalComma();
    try {
      return read(true);
    } catch (again) {
      if (!(again instanceof StyleEvidence)) throw again;
      if (mixed) return mixed();
      throw mixedStyles(file, err, again);
    }
  }
}

module.exports = { StyleEvidence, otherStyleEvidence, withDecimalComma, readInFileStyle };
