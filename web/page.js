// The page: each submitted expression goes to the evaluator in the wasm
// module (numrt_web_evaluate), whose JSON answer fills the result, its
// type, its bits and the slot trace.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const input = $('expression');
  const button = $('evaluate');
  const status = $('status');

  function show(answer, expression) {
    $('value').textContent = answer.status === 'value' ? answer.value : '';
    $('type').textContent = answer.status === 'value' ? answer.type : '';
    $('bits').textContent = answer.status === 'value' ? answer.bits : '';
    $('trace').textContent = answer.trace;
    let error = '';
    if (answer.status === 'expression-error' || answer.status === 'runtime-error') {
      error = (answer.column > 0 ? 'column ' + answer.column + ': ' : '') + answer.message;
    }
    if (answer.hostFault) error += (error ? '\n' : '') + 'host fault: ' + answer.hostFault;
    $('error').textContent = error;
    status.textContent = answer.status === 'nothing' ? 'Done: no value.' : 'Evaluated: ' + expression;
    document.body.dataset.evaluations = String(Number(document.body.dataset.evaluations || 0) + 1);
  }

  createNumrt().then((module) => {
    const evaluate = module.cwrap('numrt_web_evaluate', 'string', ['string']);
    $('form').addEventListener('submit', (event) => {
      event.preventDefault();
      const expression = input.value;
      try {
        show(JSON.parse(evaluate(expression)), expression);
      } catch (e) {
        status.textContent = 'The evaluator failed: ' + e;
      }
    });
    input.disabled = false;
    button.disabled = false;
    status.textContent = 'Ready.';
    document.body.dataset.ready = 'true';
  }, (e) => {
    status.textContent = 'The library could not be loaded: ' + e;
  });
})();
