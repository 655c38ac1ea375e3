'use strict';
// Text from input on its way to a terminal, a spreadsheet, an HTML page or
// a script block: each case with what must come out.

const test = require('node:test');
const assert = require('node:assert/strict');

const { terminalText, csvTextCell, htmlText, jsonForScript } = require('../../../lib/screen/escape.js');

test('terminalText writes every control and direction-changing character as a visible escape', () => {
  const cases = [
    ['AAPL', 'AAPL'],
    ['café É', 'café É'],
    ['\x1b]0;title\x07', '\\e]0;title\\x07'], // window title
    ['\x1b[2J', '\\e[2J'], // clear screen
    ['\x1b]52;c;Y2xpcA==\x07', '\\e]52;c;Y2xpcA==\\x07'], // clipboard write
    ['\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\', '\\e]8;;http://x\\e\\link\\e]8;;\\e\\'], // hyperlink
    ['a\tb\nc\rd', 'a\\tb\\nc\\rd'],
    ['\x00\x7f', '\\x00\\x7f'],
    ['\u0085\u009b31m', '\\x85\\x9b31m'], // C1: next line, CSI
    ['abc\u202egnp.exe', 'abc\\u202egnp.exe'], // right-to-left override
    ['\u2066x\u2069\u200e\u200f\u061c', '\\u2066x\\u2069\\u200e\\u200f\\u061c'],
    [42, '42'],
  ];
  for (const [input, expected] of cases) assert.equal(terminalText(input), expected, JSON.stringify(input));
});

test('csvTextCell defuses formula starts and quotes what CSV needs quoted', () => {
  const cases = [
    ['AAPL', 'AAPL'],
    ['=cmd|\' /C calc\'!A0', '\'=cmd|\' /C calc\'!A0'],
    ['+1', '\'+1'],
    ['-2', '\'-2'],
    ['@SUM(A1)', '\'@SUM(A1)'],
    ['\tx', '\'\tx'],
    ['\rx', '"\'\rx"'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['=a,"b"', '"\'=a,""b"""'],
    ['line\nbreak', '"line\nbreak"'],
    ['BRK-B', 'BRK-B'], // only a leading character counts
    ['', ''],
  ];
  for (const [input, expected] of cases) assert.equal(csvTextCell(input), expected, JSON.stringify(input));
});

test('htmlText escapes markup and both quote kinds', () => {
  const cases = [
    ['AAPL', 'AAPL'],
    ['</script><img src=x onerror=alert(1)>', '&lt;/script&gt;&lt;img src=x onerror=alert(1)&gt;'],
    ['a & "b" \'c\'', 'a &amp; &quot;b&quot; &#39;c&#39;'],
    ['&amp;', '&amp;amp;'],
  ];
  for (const [input, expected] of cases) assert.equal(htmlText(input), expected, JSON.stringify(input));
});

test('jsonForScript cannot close its script element and still parses to the same value', () => {
  const values = [
    { symbol: '</script><script>alert(1)</script>' },
    ['<!--', '\u2028\u2029', 'plain'],
    'x</SCRIPT >',
  ];
  for (const value of values) {
    const text = jsonForScript(value);
    assert.doesNotMatch(text, /</, text);
    assert.doesNotMatch(text, /[\u2028\u2029]/);
    assert.deepEqual(JSON.parse(text), value);
  }
});
