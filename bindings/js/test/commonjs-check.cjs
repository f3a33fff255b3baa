// The package through require(), as a CommonJS program gets it (run with
// --no-experimental-require-module, and by node 18): the same names as the
// ES module, a synchronous and an asynchronous start, the value classes and
// the errors.  Prints what it computed, for the caller to compare with the
// ES module's answers.  Resolves `numrt` from the working directory, or the
// package folder given as the argument.
'use strict';
const assert = require('node:assert/strict');

const numrt = require(process.argv[2] ?? 'numrt');
const values = require(process.argv[2] ? `${process.argv[2]}/dist/values.cjs` : 'numrt/values');

async function main() {
  const { Currency, DivisionByZeroError, Long, OverflowError, Runtime, Single } = numrt;
  const rt = Runtime.createSync();
  const later = await Runtime.create({ decimal: ',', grouping: '.' });
  const answers = {
    names: Object.keys(numrt).sort(),
    valueNames: Object.keys(values).sort(),
    sum: rt.add(0.1, 0.2),
    currency: String(rt.multiply(new Currency('19.99'), new Long(3))),
    chained: new Currency('1.25').plus(2).toFixed(2),
    single: rt.divide(new Single(1), new Single(3)).bits,
    rendered: later.renderNumber(1234.5, 2),
    errors: [],
  };
  for (const [call, cls] of [[() => rt.divide(1, 0), DivisionByZeroError], [() => rt.toLong(1e300), OverflowError]]) {
    try {
      call();
    } catch (e) {
      assert.ok(e instanceof cls);
      answers.errors.push(`${e.name} ${e.number}`);
    }
  }
  assert.equal(new values.Currency('1.5').toString(), '1.5');
  rt.close();
  later.close();
  console.log(JSON.stringify(answers));
}
main().catch((e) => {
  console.error(e);
  process.exit(1);
});
