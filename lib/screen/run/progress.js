'use strict';
// A one-line progress bar on stderr, redrawn at most ten times a second.
// Drawn only on a terminal and for runs long enough to need it. While it
// is on screen, SIGINT and SIGTERM first clear it and then end the process
// by the same signal, so the shell sees the usual status (130, 143).

const MIN_TASKS = 200;
const SIGNALS = ['SIGINT', 'SIGTERM'];

function progressBar(stream, unit) {
  let last = 0;
  let drawn = false;
  const clear = () => {
    if (drawn) stream.write('\r\x1b[K');
    drawn = false;
  };
  const onSignal = (signal) => {
    clear();
    for (const s of SIGNALS) process.removeListener(s, onSignal);
    process.kill(process.pid, signal);
  };
  for (const s of SIGNALS) process.on(s, onSignal);
  return {
    update(done, total) {
      const t = Date.now();
      if (done < total && t - last < 100) return;
      last = t;
      const width = 30;
      const filled = Math.round((width * done) / total);
      stream.write(`\r[${'#'.repeat(filled)}${'.'.repeat(width - filled)}] ${done}/${total} ${unit}`);
      drawn = true;
    },
    // Clears the bar for good and gives the signals back.
    close() {
      clear();
      for (const s of SIGNALS) process.removeListener(s, onSignal);
    },
  };
}

// onProgress for screen(): creates the bar on the first report, when
// stderr is a terminal, progress is wanted and there is enough to do.
function progressReporter(stderr, { enabled, unit }) {
  let bar = null;
  return {
    onProgress(done, total) {
      if (bar === null) {
        if (!enabled || !stderr.isTTY || total < MIN_TASKS) return;
        bar = progressBar(stderr, unit);
      }
      bar.update(done, total);
    },
    close() {
      if (bar) bar.close();
      bar = null;
    },
  };
}

module.exports = { progressReporter, MIN_TASKS };
