// The runtime errors a call raises, as exceptions.  One class per error
// number the library raises, each a RangeError or TypeError where one fits;
// `instanceof NumrtError` holds for all of them.  The wording of each
// number is the command's, read from the wasm module when it loads.

const IS_NUMRT = Symbol('numrt.error');
const descriptions = new Map();

export function setDescriptions(entries) {
  for (const [number, text] of entries) descriptions.set(number, text);
}

export function describe(number) {
  return descriptions.get(number) ?? 'runtime error';
}

function message(number, errors, index) {
  const where = index === undefined ? '' : ` at element ${index}`;
  const shown = errors.slice(0, 8).join(', ') + (errors.length > 8 ? ', ...' : '');
  const more = errors.length === 1 ? '' : ` (${errors.length} errors raised: ${shown})`;
  return `error ${number}: ${describe(number)}${where}${more}`;
}

// Fields shared by every class: number (the first error the call raised,
// the one the exception stands for), errors (all of them, in order: a long
// text can raise 6 more than once) and index (the typed-array element whose
// call raised them; undefined for a scalar call).
function fill(error, number, errors, index) {
  error.number = number;
  error.errors = errors ? [...errors] : [number];
  error.index = index;
  error.description = describe(number);
}

export class NumrtError extends Error {
  constructor(number, errors, index) {
    super(message(number, errors ?? [number], index));
    fill(this, number, errors, index);
  }
  static [Symbol.hasInstance](value) {
    return value != null && value[IS_NUMRT] === true;
  }
}

/** Error 5: an invalid argument, or a mathematical result that is infinite or NaN. */
export class InvalidArgumentError extends RangeError {
  constructor(number, errors, index) {
    super(message(number, errors ?? [number], index));
    fill(this, number, errors, index);
  }
}

/** Error 6: overflow, a date out of range, or a non-finite number to render. */
export class OverflowError extends RangeError {
  constructor(number, errors, index) {
    super(message(number, errors ?? [number], index));
    fill(this, number, errors, index);
  }
}

/** Error 11: division by zero. */
export class DivisionByZeroError extends RangeError {
  constructor(number, errors, index) {
    super(message(number, errors ?? [number], index));
    fill(this, number, errors, index);
  }
}

/** Error 13: a text that is not a number. */
export class TypeMismatchError extends TypeError {
  constructor(number, errors, index) {
    super(message(number, errors ?? [number], index));
    fill(this, number, errors, index);
  }
}

// The names written out: a minifier renames the classes, and `cls.name`
// would then give the error a name such as 'm'.
for (const [cls, name] of [
  [NumrtError, 'NumrtError'],
  [InvalidArgumentError, 'InvalidArgumentError'],
  [OverflowError, 'OverflowError'],
  [DivisionByZeroError, 'DivisionByZeroError'],
  [TypeMismatchError, 'TypeMismatchError'],
]) {
  Object.defineProperty(cls.prototype, IS_NUMRT, { value: true });
  Object.defineProperty(cls.prototype, 'name', { value: name, writable: true, configurable: true });
}

export const ERROR_CLASSES = Object.freeze({
  5: InvalidArgumentError,
  6: OverflowError,
  11: DivisionByZeroError,
  13: TypeMismatchError,
});

// The exception of a call's errors (the class of the first number).
export function runtimeError(errors, index) {
  const cls = ERROR_CLASSES[errors[0]] ?? NumrtError;
  return new cls(errors[0], errors, index);
}

/** A fault in an expression given to Runtime.eval (not a runtime error). */
export class ExpressionError extends SyntaxError {
  constructor(message, expression, column) {
    super(`${message} (column ${column})`);
    this.expression = expression;
    this.column = column;
  }
}
Object.defineProperty(ExpressionError.prototype, 'name', { value: 'ExpressionError', writable: true, configurable: true });
