'use strict';
// The one error type of the reading stages: a file (and, when known, the
// line) with a reason. Field text quoted in `reason` is kept raw; whoever
// shows it escapes it.

class InputError extends Error {
  constructor(file, line, reason) {
    super(line > 0 ? `${file} line ${line}: ${reason}` : `${file}: ${reason}`);
    this.name = 'InputError';
    this.file = file;
    this.line = line;
    this.reason = reason;
  }
}

// How a field's text is quoted in a reason: empty fields by name, long
// ones cut short.
function describeField(text) {
  const s = String(text);
  return s === '' ? 'an empty field' : JSON.stringify(s.length > 40 ? `${s.slice(0, 40)}…` : s);
}

// A file-system error in a few words, for "cannot read: ...".
function readReason(err) {
  switch (err && err.code) {
    case 'ENOENT': return 'no such file';
    case 'EACCES': case 'EPERM': return 'permission denied';
    case 'EISDIR': return 'is a folder';
    case 'ELOOP': return 'too many levels of links';
    case 'ENOTDIR': return 'a path component is not a folder';
    default: return err && err.message ? err.message : String(err);
  }
}

module.exports = { InputError, describeField, readReason };
