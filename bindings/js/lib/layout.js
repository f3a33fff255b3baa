// What the package's JavaScript and its wasm host (src/numrt_js.cpp) agree
// on: the exchange record's offsets, the type codes and the order of the
// slot table that numrt_js_slots hands over.

// Byte offsets in the exchange record.
export const OPERANDS = 0; // eight 8-byte operands
export const RESULT = 64;
export const LEFT_DATE = 72; // present, year, month, day, hour, minute, second
export const RIGHT_DATE = 100;
export const RESULT_DATE = 128;
export const TEXT_ADDRESS = 156;
export const TEXT_LENGTH = 160;
export const COLUMN = 164;
export const KIND = 168;
export const RAISED = 172;

// Operand type codes of the TypeWord.
export const LONG = 0;
export const SINGLE = 1;
export const DOUBLE = 2;
export const CURRENCY = 3;
export const BOOLEAN = 6;
export const DATE = 7;

export const typeWord = (left, right, result) => ((left << 16) | (right << 8) | result) >>> 0;

// The promotion masks of numrt_js_promotion_masks, in its order.
export const MASKS = ['addSubtract', 'multiply', 'divide', 'intDivide', 'power', 'comparison'];

// The working type of an operand pair (both 0-3) under a promotion mask.
export const workingType = (mask, left, right) => (mask >>> (2 * (4 * left + right))) & 3;

// The methods whose slot numbers numrt_js_slots gives, in its order.
export const SLOT_NAMES = [
  'add', 'subtract', 'multiply', 'divide', 'intDivide', 'modulo', 'power',
  'equal', 'notEqual', 'lessThan', 'lessOrEqual', 'greaterThan', 'greaterOrEqual',
  'convert', 'abs', 'negate', 'sign', 'sin', 'cos', 'tan', 'atan', 'log', 'exp', 'sqrt',
  'truncate', 'floor', 'renderCurrency', 'renderPercent', 'renderNumber',
  'fv', 'pv', 'pmt', 'nper', 'ipmt', 'ppmt', 'rate', 'npv', 'irr', 'mirr', 'ddb', 'sln', 'syd',
];

// The kinds of an evaluated value (the command's numbering).
export const KINDS = ['Long', 'Single', 'Double', 'Currency', 'Boolean', 'Text', 'Date', 'Array', 'Empty'];

// The promotion mask of each binary operator method.
export const BINARY_MASK = {
  add: 'addSubtract', subtract: 'addSubtract', multiply: 'multiply', divide: 'divide',
  intDivide: 'intDivide', modulo: 'intDivide', power: 'power',
};
