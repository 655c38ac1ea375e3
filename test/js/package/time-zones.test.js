'use strict';
// A Date means one calendar day whatever the process's time zone: the same
// program gives the same records under UTC, east of UTC (where local
// midnight falls on the previous UTC day, by up to 14 hours) and west of it,
// whether its Dates are built from local fields (local midnight), from UTC
// fields or as timestamps during the trading day, and whether the dates are
// given as Dates, epoch milliseconds or strings.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const CHILD = path.join(__dirname, '..', 'support', 'time-zone-child.js');
const ZONES = ['UTC', 'Europe/Berlin', 'America/Los_Angeles', 'Asia/Tokyo', 'Asia/Kolkata', 'Pacific/Kiritimati'];

function runIn(tz) {
  const text = execFileSync(process.execPath, [CHILD], { env: { ...process.env, TZ: tz }, encoding: 'utf8' });
  return JSON.parse(text);
}

test('every date form gives the same days and records in every time zone', () => {
  const results = ZONES.map(runIn);
  // The zones really differ (the child saw the offset it was given).
  assert.deepEqual(results.map((r) => r.tz), ZONES);
  assert.equal(new Set(results.map((r) => r.offsetMinutes)).size, ZONES.length);
  const reference = results[0];
  assert.equal(reference.records.strings.statusName, 'OK');
  assert.ok(Number.isFinite(reference.records.strings.rsiMonthly));
  for (const r of results) {
    for (const form of Object.keys(reference.records)) {
      assert.equal(r.keys[form], reference.keys.strings, `${r.tz}: days of ${form}`);
      assert.deepEqual(r.records[form], reference.records.strings, `${r.tz}: record of ${form}`);
    }
  }
});
