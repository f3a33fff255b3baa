// The playground: each submitted line goes to the npm package's
// Runtime.evaluateLine (see web/README.md), whose answer fills
// the result, its type, its bits and the slot trace, and joins the history
// (newest first).  Up and Down in the input walk the lines entered; the
// examples and the history entries put their line back in the input; the
// locale form sends an @locale directive line.
import { Runtime } from './numrt/browser.js';

(function () {
  const $ = (id) => document.getElementById(id);
  const input = $('expression');
  const button = $('evaluate');
  const status = $('status');
  const history = $('history');
  let evaluate = null;

  // The lines entered, oldest first, and where Up/Down stand in them
  // (entered.length: the line being typed, kept in draft).
  const entered = [];
  let recall = 0;
  let draft = '';

  function count() {
    document.body.dataset.evaluations = String(Number(document.body.dataset.evaluations || 0) + 1);
  }

  // The characters of the text around the column, with a caret line under
  // the one concerned: a window of at most 16 characters either side, so
  // that a long expression still fits a narrow screen.
  function caretLines(text, column) {
    const chars = Array.from(text);
    const at = Math.min(Math.max(column - 1, 0), chars.length);
    const first = Math.max(0, at - 16);
    const last = Math.min(chars.length, at + 17);
    const lead = first > 0 ? '…' : '';
    const shown = lead + chars.slice(first, last).join('') + (last < chars.length ? '…' : '');
    return shown + '\n' + ' '.repeat(lead.length + at - first) + '^';
  }

  function showError(answer, line) {
    const message = (answer.column > 0 ? 'column ' + answer.column + ': ' : '') + answer.message;
    $('error-message').textContent = message;
    $('error-caret').textContent = answer.column > 0 ? caretLines(line, answer.column) : '';
    $('error-caret').hidden = !(answer.column > 0);
    $('error').hidden = false;
  }

  function entry(line, answer) {
    const item = document.createElement('li');
    const reuse = document.createElement('button');
    reuse.type = 'button';
    reuse.className = 'reuse';
    reuse.title = 'Put this line back in the input';
    const expression = document.createElement('code');
    expression.className = 'line';
    expression.textContent = line;
    reuse.append(expression);
    const outcome = document.createElement('span');
    if (answer.status === 'value') {
      outcome.className = 'outcome';
      const value = document.createElement('span');
      value.className = 'value';
      value.textContent = answer.value;
      const type = document.createElement('span');
      type.className = 'type';
      type.textContent = answer.type;
      const bits = document.createElement('span');
      bits.className = 'bits';
      bits.textContent = answer.bits;
      outcome.append(value, type, bits);
    } else if (answer.status === 'nothing') {
      outcome.className = 'outcome quiet';
      outcome.textContent = 'no value';
    } else {
      outcome.className = 'outcome failed';
      outcome.textContent = answer.message;
    }
    reuse.append(outcome);
    reuse.addEventListener('click', () => {
      input.value = line;
      recall = entered.length;
      input.focus();
    });
    item.append(reuse);
    history.prepend(item);
  }

  function show(answer, line) {
    const value = answer.status === 'value';
    $('value').textContent = value ? answer.value : '';
    $('type').textContent = value ? answer.type : '';
    $('bits').textContent = value ? answer.bits + (answer.type === 'Date' ? ' (DateSerial)' : '') : '';
    $('trace').textContent = answer.trace;
    $('error').hidden = true;
    let what = value ? 'Evaluated: ' + answer.type + '.' : '';
    if (answer.status === 'nothing') what = 'Done: no value.';
    if (answer.status === 'expression-error') what = 'The line has an error.';
    if (answer.status === 'runtime-error') what = 'Runtime error ' + answer.error + '.';
    if (answer.status === 'expression-error' || answer.status === 'runtime-error') {
      showError(answer, line);
    }
    if (answer.hostFault) what += ' Host fault: ' + answer.hostFault;
    status.textContent = what;
    document.body.dataset.outcome = answer.status;
  }

  function run(line) {
    if (line.trim() === '') return;
    let answer;
    try {
      answer = evaluate(line);
    } catch (e) {
      status.textContent = 'The evaluator failed: ' + e;
      count();
      return;
    }
    show(answer, line);
    entry(line, answer);
    if (entered[entered.length - 1] !== line) entered.push(line);
    recall = entered.length;
    draft = '';
    count();
  }

  input.addEventListener('keydown', (event) => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    if (entered.length === 0) return;
    event.preventDefault();
    if (recall === entered.length) draft = input.value;
    recall = event.key === 'ArrowUp' ? Math.max(0, recall - 1)
      : Math.min(entered.length, recall + 1);
    input.value = recall === entered.length ? draft : entered[recall];
    input.setSelectionRange(input.value.length, input.value.length);
  });

  $('form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (evaluate) run(input.value);
  });

  for (const example of document.querySelectorAll('.example')) {
    example.addEventListener('click', () => {
      if (!evaluate) return;
      input.value = example.textContent;
      run(input.value);
      input.focus();
    });
  }

  // A directive's text value: quoted, with backslash and quote escaped.
  const quoted = (text) => '"' + text.replace(/[\\"]/g, (c) => '\\' + c) + '"';

  $('locale').addEventListener('submit', (event) => {
    event.preventDefault();
    if (!evaluate) return;
    const digits = $('digits').value.trim();
    const line = '@locale decimal=' + quoted($('decimal').value) +
      ' grouping=' + quoted($('grouping').value) + ' symbol=' + quoted($('symbol').value) +
      ' digits=' + (digits === '' ? 'none' : quoted(digits));
    const answer = evaluate(line);
    $('locale-status').textContent = answer.status === 'nothing'
      ? 'Applied to the lines that follow.' : 'Not applied: ' + answer.message;
    count();
  });

  Runtime.create().then((rt) => {
    evaluate = (line) => rt.evaluateLine(line);
    input.disabled = false;
    button.disabled = false;
    $('apply-locale').disabled = false;
    run(input.value);
    status.textContent = 'Ready. ' + status.textContent;
    document.body.dataset.ready = 'true';
  }, (e) => {
    status.textContent = 'The library could not be loaded: ' + e;
  });
})();
