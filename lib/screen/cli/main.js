'use strict';
// The velmorant command line: picks the command and turns what goes wrong
// into a message and an exit status. Each command lives in commands/, the
// options and --help in options.js.

const { EXIT, UsageError, fail, helpText } = require('./options');
const { terminalText } = require('../escape');

const COMMANDS = {
  screen: './commands/screen',
  show: './commands/show',
  sample: './commands/sample',
  cache: './commands/cache',
};

async function main(argv, io = { stdout: process.stdout, stderr: process.stderr }) {
  const [command, ...rest] = argv;
  try {
    if (command === '--help' || command === '-h' || command === 'help') {
      io.stdout.write(helpText());
      return EXIT.OK;
    }
    if (command === '--version' || command === '-v') {
      const pkg = require('../../../package.json');
      io.stdout.write(`velmorant ${pkg.version}\n`);
      return EXIT.OK;
    }
    if (!Object.prototype.hasOwnProperty.call(COMMANDS, command)) {
      fail(command === undefined ? 'a command is needed' : `unknown command "${terminalText(command)}"`);
    }
    return await require(COMMANDS[command]).run(rest, io);
  } catch (err) {
    if (err instanceof UsageError) {
      const pointer = err.pointer ? 'Run "velmorant --help" for usage.\n' : '';
      io.stderr.write(`velmorant: ${terminalText(err.message)}\n${err.detail}${pointer}`);
      return EXIT.USAGE;
    }
    if (err instanceof RangeError && /^sample /.test(err.message)) {
      io.stderr.write(`velmorant: ${err.message}\n`);
      return EXIT.USAGE;
    }
    const message = String(err && err.message ? err.message : err).replace(/^velmorant: /, '');
    io.stderr.write(`velmorant: ${terminalText(message)}\n`);
    return EXIT.FAILURE;
  }
}

module.exports = { main, EXIT, helpText };
