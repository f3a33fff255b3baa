// Replays the repository's vector files (tests/vectors/*.txt) through the
// JavaScript API: each line's expression is parsed here, in the numrt
// command's grammar, and evaluated with Runtime methods and JavaScript
// values, never with Runtime.eval; its value and errors are compared with
// the line's expected ones, bit for bit.
import { readFileSync } from 'node:fs';

import { numrt } from './package.js';

const { Currency, Long, Single, NumrtError } = numrt;

// ---------------------------------------------------------------------------
// Tokens and syntax
// ---------------------------------------------------------------------------

const TOKEN = new RegExp(
  String.raw`\s*(?:` +
    String.raw`(?<date>#(?:null|\d{4,5}-\d{2}-\d{2}(?:\s+\d{1,2}:\d{2}(?::\d{2})?)?)#)` +
    String.raw`|(?<radix>&[hHoO][0-9A-Fa-f]+[!@&#]?)` +
    String.raw`|(?<number>(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?[!@&#]?)` +
    String.raw`|(?<text>"(?:[^"\\]|\\.|"")*")` +
    String.raw`|(?<name>[A-Za-z_][A-Za-z_0-9]*)` +
    String.raw`|(?<op><=|>=|<>|[-+*/\\^=<>(),\[\]])` +
    String.raw`)`,
  'y',
);

const TYPE_NAMES = { long: Long, single: Single, double: Number, currency: Currency, boolean: Boolean, text: String, date: Date };

export class Unreachable extends Error {}

function tokenize(text) {
  const tokens = [];
  TOKEN.lastIndex = 0;
  while (TOKEN.lastIndex < text.length) {
    if (text.slice(TOKEN.lastIndex).trim() === '') break;
    const m = TOKEN.exec(text);
    if (!m) throw new SyntaxError(`cannot read ${JSON.stringify(text.slice(TOKEN.lastIndex))}`);
    const [kind, value] = Object.entries(m.groups).find(([, v]) => v !== undefined);
    tokens.push([kind, value]);
  }
  return tokens;
}

export function unescape(body) {
  let out = '';
  for (let i = 0; i < body.length; ) {
    const c = body[i];
    if (c === '"' && body[i + 1] === '"') {
      out += '"';
      i += 2;
    } else if (c === '\\') {
      const n = body[i + 1];
      if (n === 'u') {
        out += String.fromCharCode(parseInt(body.slice(i + 2, i + 6), 16));
        i += 6;
        continue;
      }
      out += { t: '\t', n: '\n', r: '\r', 0: '\0' }[n] ?? n;
      i += 2;
    } else {
      out += c;
      i += 1;
    }
  }
  return out;
}

const doubleOfBits = (bits) => new Float64Array(new BigUint64Array([BigInt.asUintN(64, bits)]).buffer)[0];
export const bitsOfDouble = (d) => new BigUint64Array(new Float64Array([d]).buffer)[0];

function numberLiteral(text) {
  const suffix = '!@&#'.includes(text.at(-1)) ? text.at(-1) : '';
  const digits = suffix ? text.slice(0, -1) : text;
  if (digits.slice(0, 2).toLowerCase() === '&h' || digits.slice(0, 2).toLowerCase() === '&o') {
    const value = BigInt((digits[1].toLowerCase() === 'h' ? '0x' : '0o') + digits.slice(2));
    if (suffix === '#') return doubleOfBits(value);
    if (suffix === '!') return Single.fromBits(Number(BigInt.asUintN(32, value)));
    if (suffix === '@') return Currency.fromRaw(BigInt.asIntN(64, value));
    return new Long(Number(BigInt.asIntN(32, value)));
  }
  if (suffix === '!') return new Single(digits);
  if (suffix === '@') return new Currency(digits);
  if (suffix === '#') return Number(digits);
  if (suffix === '&' || (/^\d+$/.test(digits) && Number(digits) < 2 ** 31)) return new Long(Number(digits));
  return Number(digits);
}

function dateLiteral(text) {
  const body = text.slice(1, -1);
  if (body === 'null') return null;
  const m = /^(\d{4,5})-(\d{2})-(\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$/.exec(body);
  const [year, month, day, hour, minute, second] = m.slice(1).map((g) => (g ? Number(g) : 0));
  // Parts pass on as they are: the library judges the calendar.
  return { year, month, day, hour, minute, second };
}

class Parser {
  // From the lowest precedence: as, comparisons, + -, mod, \, * /, unary -, ^.
  constructor(text) {
    this.tokens = tokenize(text);
    this.i = 0;
  }
  peek(k = 0) {
    return this.tokens[this.i + k] ?? [null, null];
  }
  take() {
    return this.tokens[this.i++] ?? [null, null];
  }
  isOp(...ops) {
    const [kind, value] = this.peek();
    return (kind === 'op' && ops.includes(value)) || (kind === 'name' && ops.includes(value.toLowerCase()));
  }
  expect(op) {
    const [, value] = this.take();
    if (value !== op) throw new SyntaxError(`expected ${op}, found ${value}`);
  }
  parse() {
    const node = this.expression();
    if (this.peek()[0] !== null) throw new SyntaxError(`unexpected ${this.peek()[1]}`);
    return node;
  }
  expression() {
    let node = this.comparison();
    while (this.isOp('as')) {
      this.take();
      const name = this.take()[1].toLowerCase();
      if (!(name in TYPE_NAMES)) throw new SyntaxError(`no type ${name}`);
      node = { kind: 'as', value: TYPE_NAMES[name], args: [node] };
    }
    return node;
  }
  binary(ops, next) {
    let node = next();
    while (this.isOp(...ops)) {
      const op = this.take()[1].toLowerCase();
      node = { kind: 'binary', op, args: [node, next()] };
    }
    return node;
  }
  comparison() { return this.binary(['=', '<>', '<', '<=', '>', '>='], () => this.additive()); }
  additive() { return this.binary(['+', '-'], () => this.modulus()); }
  modulus() { return this.binary(['mod'], () => this.intDivide()); }
  intDivide() { return this.binary(['\\'], () => this.multiplicative()); }
  multiplicative() { return this.binary(['*', '/'], () => this.unary()); }
  unary() {
    // A sign is always the negation operator, before a literal too.
    if (this.isOp('-')) {
      this.take();
      return { kind: 'unary', op: '-', args: [this.unary()] };
    }
    const base = this.primary();
    if (this.isOp('^')) {
      this.take();
      return { kind: 'binary', op: '^', args: [base, this.unary()] }; // -2^2 is -(2^2)
    }
    return base;
  }
  list(close) {
    const items = [];
    if (!this.isOp(close)) {
      items.push(this.expression());
      while (this.isOp(',')) {
        this.take();
        items.push(this.expression());
      }
    }
    this.expect(close);
    return items;
  }
  primary() {
    const [kind, value] = this.take();
    if (kind === 'number' || kind === 'radix') return { kind: 'literal', value: numberLiteral(value) };
    if (kind === 'text') return { kind: 'literal', value: unescape(value.slice(1, -1)) };
    if (kind === 'date') return { kind: 'literal', value: dateLiteral(value) };
    if (kind === 'name' && ['true', 'false'].includes(value.toLowerCase())) return { kind: 'literal', value: value.toLowerCase() === 'true' };
    if (kind === 'name') {
      this.expect('(');
      return { kind: 'call', value: value.toLowerCase(), args: this.list(')') };
    }
    if (value === '(') {
      const node = this.expression();
      this.expect(')');
      return node;
    }
    if (value === '[') return { kind: 'array', args: this.list(']') };
    throw new SyntaxError(`unexpected ${value}`);
  }
}

// ---------------------------------------------------------------------------
// Evaluation through the JavaScript API
// ---------------------------------------------------------------------------

const ALIASES = {
  abs: 'absolute', neg: 'negate', sgn: 'sign', sin: 'sine', cos: 'cosine', tan: 'tangent', atan: 'arctangent',
  atn: 'arctangent', ln: 'naturallog', log: 'naturallog', exp: 'exponential', sqrt: 'squareroot', trunc: 'truncate',
  random: 'nextrandom', rnd: 'nextrandom', seed: 'seedrandom', fv: 'futurevalue', pv: 'presentvalue', pmt: 'payment',
  ipmt: 'interestpayment', ppmt: 'principalpayment', nper: 'periodcount', rate: 'rateperperiod', npv: 'netpresentvalue',
  irr: 'internalrateofreturn', mirr: 'modifiedinternalrateofreturn', ddb: 'doubledecliningbalance',
  sln: 'straightlinedepreciation', syd: 'sumofyearsdepreciation', str: 'text', val: 'texttonumber',
};
const ARITHMETIC = { '+': 'add', '-': 'subtract', '*': 'multiply', '/': 'divide', '\\': 'intDivide', mod: 'modulo', '^': 'power' };
const NAMED_ARITHMETIC = { add: 'add', subtract: 'subtract', multiply: 'multiply', divide: 'divide', intdivide: 'intDivide', modulo: 'modulo', power: 'power' };
const COMPARISON = { '=': 'equal', '<>': 'notEqual', '<': 'lessThan', '<=': 'lessOrEqual', '>': 'greaterThan', '>=': 'greaterOrEqual' };
const NAMED_COMPARISON = { equal: 'equal', notequal: 'notEqual', lessthan: 'lessThan', lessorequal: 'lessOrEqual', greaterthan: 'greaterThan', greaterorequal: 'greaterOrEqual' };
const WANTS_RESULT = new Set(['add', 'subtract', 'multiply', 'divide', 'intdivide', 'modulo', 'power', 'convert', 'texttonumber', 'booleantonumber', 'datetonumber', 'absolute', 'negate', 'sign', 'sine', 'cosine', 'tangent', 'arctangent', 'naturallog', 'exponential', 'squareroot', 'truncate', 'floor', 'round']);
const UNARY = { absolute: 'abs', negate: 'negate', floor: 'floor', truncate: 'truncate', sign: 'sign', sine: 'sin', cosine: 'cos', tangent: 'tan', arctangent: 'atan', naturallog: 'log', exponential: 'exp', squareroot: 'sqrt' };
const FINANCE = { futurevalue: 'fv', presentvalue: 'pv', payment: 'pmt', periodcount: 'nper', interestpayment: 'ipmt', principalpayment: 'ppmt', rateperperiod: 'rate', netpresentvalue: 'npv', internalrateofreturn: 'irr', modifiedinternalrateofreturn: 'mirr', doubledecliningbalance: 'ddb', straightlinedepreciation: 'sln', sumofyearsdepreciation: 'syd' };
const NUMERIC = [Long, Single, Number, Currency];

export const EMPTY = Symbol('empty'); // a call without a value (SeedRandom)

const isDate = (v) => v === null || v instanceof Date || (typeof v === 'object' && v !== null && 'year' in v);
const typeOf = (v) => (typeof v === 'number' ? Number : v instanceof Long ? Long : v instanceof Single ? Single : v instanceof Currency ? Currency : null);

export class Replay {
  constructor(rt) {
    this.rt = rt;
    this.methods = new Set(); // the Runtime methods the replay called
  }

  call(name, ...args) {
    this.methods.add(name);
    return this.rt[name](...args);
  }

  evaluate(node, wanted) {
    if (node.kind === 'literal') return node.value;
    if (node.kind === 'array') return node.args.map((e) => this.toDouble(this.evaluate(e)));
    if (node.kind === 'as') {
      const value = this.evaluate(node.args[0], node.value);
      const inner = node.args[0];
      const offered = ((inner.kind === 'binary' || inner.kind === 'unary') && !(inner.op in COMPARISON)) ||
        (inner.kind === 'call' && WANTS_RESULT.has(ALIASES[inner.value] ?? inner.value));
      if (offered && NUMERIC.includes(node.value)) return value;
      return this.convertTo(value, node.value);
    }
    const result = NUMERIC.includes(wanted) ? wanted : undefined;
    if (node.kind === 'unary') {
      const x = this.numeric(this.evaluate(node.args[0]));
      // The host's negation of a Long: the library computes 0 - x.
      if (x instanceof Long) return this.call('subtract', new Long(0), x, result);
      return this.call('negate', x, result);
    }
    if (node.kind === 'binary') {
      const left = this.evaluate(node.args[0]);
      const right = this.evaluate(node.args[1]);
      if (node.op in COMPARISON) return this.call(COMPARISON[node.op], this.numeric(left), this.numeric(right));
      if (node.op === '+' && (isDate(left) || isDate(right))) return this.call('addToDate', left, right);
      if (node.op === '-' && isDate(left)) return this.call('subtractFromDate', left, right);
      return this.call(ARITHMETIC[node.op], this.numeric(left), this.numeric(right), result);
    }
    return this.named(ALIASES[node.value] ?? node.value, node.args.map((a) => this.evaluate(a)), result);
  }

  numeric(v) {
    if (typeof v === 'boolean') return new Long(v ? -1 : 0);
    if (typeOf(v) === null) throw new TypeError(`not a number: ${String(v)}`);
    return v;
  }

  toDouble(v) {
    v = this.numeric(v);
    return typeof v === 'number' ? v : this.call('convert', v, Number);
  }

  toLong(v) {
    v = this.numeric(v);
    return v instanceof Long ? v : this.call('convert', v, Long);
  }

  convertTo(v, kind) {
    if (NUMERIC.includes(kind)) {
      if (typeOf(v) === kind) return v;
      if (typeof v === 'boolean') return kind === Long ? new Long(v ? -1 : 0) : this.call('fromBool', v, kind);
      if (typeof v === 'string') return this.call('parse', v, kind);
      if (isDate(v)) return this.call('dateToNumber', v, kind);
      return this.call('convert', v, kind);
    }
    if (kind === Boolean) {
      if (typeof v === 'boolean') return v;
      return v instanceof Long ? v.value !== 0 : this.call('toBool', v);
    }
    if (kind === String) {
      if (typeof v === 'string') return v;
      if (isDate(v)) throw new Unreachable('the host renders dates itself, not the library');
      return this.call('toText', v);
    }
    if (kind === Date) return isDate(v) ? v : this.call('numberToDate', this.numeric(v));
    throw new TypeError(`cannot make ${String(v)} a ${kind.name}`);
  }

  named(name, a, result) {
    if (name in NAMED_ARITHMETIC) return this.call(NAMED_ARITHMETIC[name], this.numeric(a[0]), this.numeric(a[1]), result);
    if (name in NAMED_COMPARISON) return this.call(NAMED_COMPARISON[name], this.numeric(a[0]), this.numeric(a[1]));
    if (name === 'convert') return this.call('convert', this.numeric(a[0]), result ?? Number);
    if (name in TYPE_NAMES) {
      const limit = { long: 2 ** 31, single: 3.5e38, currency: 9.3e14 }[name];
      if (limit !== undefined && typeof a[0] === 'number' && Math.abs(a[0]) > limit) {
        throw new Unreachable(`${name}(x) of a number beyond the type's range raises the command's own range check before any slot; the package's convert is the slot itself (Convert(x) as Type lines)`);
      }
      return this.convertTo(a[0], TYPE_NAMES[name]);
    }
    if (name === 'texttonumber') return this.call('parse', a[0], result);
    if (name === 'numbertotext') {
      if (a[0] instanceof Long) throw new Unreachable('toText renders a Long through its Double; the slot gives a Long the empty text');
      const padded = a.length > 1 && this.toLong(a[1]).value !== 0;
      return this.call('toText', typeof a[0] === 'boolean' ? a[0] : this.numeric(a[0]), padded);
    }
    if (name === 'booleantonumber') return this.call('fromBool', a[0], result);
    if (name === 'datetonumber') return this.call('dateToNumber', a[0], result);
    if (name === 'numbertodate') return this.call('numberToDate', this.numeric(a[0]));
    if (name in UNARY) return this.call(UNARY[name], this.numeric(a[0]), result);
    if (name === 'round') return this.call('round', this.numeric(a[0]), a.length > 1 ? this.toLong(a[1]).value : 0, result);
    if (name === 'nextrandom') return this.call('nextRandom');
    if (name === 'seedrandomfromclock') return this.call('seedRandomFromClock');
    if (name === 'seedrandom') {
      this.call('seedRandom', this.toLong(a[0]));
      return EMPTY;
    }
    if (['rendernumber', 'rendercurrency', 'renderpercent'].includes(name)) {
      const method = { rendernumber: 'renderNumber', rendercurrency: 'renderCurrency', renderpercent: 'renderPercent' }[name];
      return this.call(method, this.numeric(a[0]), ...a.slice(1).map((v) => this.toLong(v).value));
    }
    if (name === 'numbertoboolean') return this.call('toBool', this.numeric(a[0]));
    if (name === 'textisnumber') return this.call('textIsNumber', a[0]);
    if (name === 'addtodate') return this.call('addToDate', ...a.map((v) => (isDate(v) ? v : this.numeric(v))));
    if (name === 'subtractfromdate') return this.call('subtractFromDate', a[0], isDate(a[1]) ? a[1] : this.numeric(a[1]));
    if (name in FINANCE) {
      const method = FINANCE[name];
      if (method === 'npv') return this.call(method, this.toDouble(a[0]), a[1]);
      if (method === 'irr' || method === 'mirr') return this.call(method, a[0], ...a.slice(1).map((v) => this.toDouble(v)));
      const args = a.map((v) => this.toDouble(v));
      const flagAt = { fv: 4, pv: 4, pmt: 4, nper: 4, ipmt: 5, ppmt: 5, rate: 4 }[method];
      if (flagAt !== undefined && args.length > flagAt) args[flagAt] = this.toLong(a[flagAt]).value;
      return this.call(method, ...args);
    }
    if (name === 'isdigitofbase') {
      const ch = typeof a[0] === 'string' ? a[0].slice(0, 1) : this.toLong(a[0]).value;
      return new Long(this.call('isDigitOfBase', ch, this.toLong(a[1]).value) ? 1 : 0);
    }
    throw new Unreachable(`the replay knows no operation ${name}`);
  }
}

// ---------------------------------------------------------------------------
// Expected values
// ---------------------------------------------------------------------------

function expectedValue(text) {
  const space = text.indexOf(' ');
  const kind = space < 0 ? text : text.slice(0, space);
  const rest = space < 0 ? '' : text.slice(space + 1);
  switch (kind) {
    case 'Empty': return (v) => v === EMPTY;
    case 'Long': return (v) => v instanceof Long && v.value === Number(rest);
    case 'Boolean': return (v) => typeof v === 'boolean' && v === (rest === 'True');
    case 'Text': {
      const t = unescape(rest.slice(1, -1));
      return (v) => v === t;
    }
    case 'Date': {
      const m = /^(\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)$/.exec(rest).slice(1).map(Number);
      return (v) => v instanceof Date && [v.getUTCFullYear(), v.getUTCMonth() + 1, v.getUTCDate(), v.getUTCHours(), v.getUTCMinutes(), v.getUTCSeconds()].every((x, i) => x === m[i]);
    }
    case 'Currency': {
      const raw = rest.startsWith('raw ') ? BigInt(rest.slice(4)) : new Currency(rest).raw;
      return (v) => v instanceof Currency && v.raw === raw;
    }
    case 'Single': {
      if (rest === 'nan') return (v) => v instanceof Single && Number.isNaN(v.valueOf());
      const bits = rest.startsWith('0x') ? Number(rest) : new Single(rest).bits;
      return (v) => v instanceof Single && v.bits === bits;
    }
    case 'Double': {
      if (rest === 'nan') return (v) => typeof v === 'number' && Number.isNaN(v);
      const bits = rest.startsWith('0x') ? BigInt(rest) : bitsOfDouble(Number(rest.replace(/^(-?)inf$/, '$1Infinity')));
      return (v) => typeof v === 'number' && bitsOfDouble(v) === bits;
    }
    default: throw new Error(`unknown expected value ${text}`);
  }
}

function splitExpected(rhs) {
  const errors = [];
  for (;;) {
    const m = /(?:^|,\s*)error (\d+)$/.exec(rhs);
    if (!m) break;
    errors.unshift(Number(m[1]));
    rhs = rhs.slice(0, m.index).trimEnd();
  }
  return [rhs, errors];
}

const show = (v) => (v instanceof Currency ? `Currency(${v})` : v instanceof Single ? `Single(0x${v.bits.toString(16)})` : v instanceof Long ? `Long(${v.value})` : typeof v === 'number' ? `${v} (0x${bitsOfDouble(v).toString(16)})` : v instanceof Date ? v.toISOString() : typeof v === 'symbol' ? 'Empty' : JSON.stringify(v));

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

function applyDirective(rt, line) {
  const [word, ...restParts] = line.split(' ');
  const rest = restParts.join(' ');
  if (word === '@locale') {
    if (rest.trim() === 'default') {
      Object.assign(rt, { decimal: '.', grouping: ',', currencySymbol: '$', currencyDigits: 2 });
      return;
    }
    for (const [, key, raw] of rest.matchAll(/(\w+)=("(?:[^"\\]|\\.)*"|\S+)/g)) {
      const value = raw.startsWith('"') ? unescape(raw.slice(1, -1)) : raw;
      // The files give the host symbols and separators of any length, empty
      // too (the library's rule is what they check), which the public
      // setters refuse.
      if (key === 'decimal') rt._hostDecimal(value);
      else if (key === 'grouping') rt._hostGrouping(value);
      else if (key === 'symbol') rt._hostCurrencySymbol(value);
      else if (key === 'digits') rt.currencyDigits = Number(value);
      else throw new Error(`unknown locale setting ${key}`);
    }
  } else if (word === '@fail' && restParts.length === 2 && ['on', 'off'].includes(restParts[1])) {
    try {
      rt._hostFailure(restParts[0], restParts[1] === 'on');
    } catch {
      throw new Unreachable(`the package has no host failure switch ${restParts[0]}`);
    }
  } else {
    throw new Unreachable(`the replay does not know the directive ${line}`);
  }
}

// '' when the line holds, else what differs (Unreachable: a line the API cannot express).
function replayLine(replay, line) {
  const at = line.lastIndexOf(' => ');
  const expression = line.slice(0, at);
  const rhs = line.slice(at + 4).trim();
  const [valueText, errors] = splitExpected(rhs);
  let tree;
  try {
    tree = new Parser(expression).parse();
  } catch (e) {
    throw new Unreachable(`the replay does not read this expression (${e.message})`);
  }
  let value;
  try {
    value = replay.evaluate(tree);
  } catch (e) {
    if (!(e instanceof NumrtError)) throw e;
    if (errors.length > 0 && e.errors.join() === errors.join()) return '';
    return `raised ${e.errors}, expected ${rhs}`;
  }
  if (errors.length > 0) return `gave ${show(value)} without the errors ${errors}`;
  if (!valueText || !expectedValue(valueText)(value)) return `gave ${show(value)}, expected ${rhs}`;
  return '';
}

// The mismatches of a vector file, as {number, line, why}; the lines the API
// cannot express go to skipped with their reason.
export function replayFile(file, replay, skipped) {
  const failures = [];
  let stopped = '';
  readFileSync(file, 'utf8').split('\n').forEach((raw, i) => {
    const number = i + 1;
    const line = raw.trim();
    if (!line || line === '#' || line.startsWith('# ')) return;
    if (stopped) {
      skipped.push({ number, line, why: stopped });
      return;
    }
    try {
      if (line.startsWith('@')) {
        applyDirective(replay.rt, line);
        return;
      }
      const why = replayLine(replay, line);
      if (why) failures.push({ number, line, why });
    } catch (e) {
      if (!(e instanceof Unreachable)) throw e;
      // The lines after a directive the replay cannot apply would run on
      // the wrong host: they are skipped with it.
      if (line.startsWith('@')) stopped = e.message;
      skipped.push({ number, line, why: e.message });
    }
  });
  return failures;
}
