// A page that needs only the values: its bundle must carry no .wasm.
import { Currency, Single } from 'numrt/values';

const results = { text: String(new Currency('1234.5')), bits: new Single('0.1').bits };
window.numrtResults = results;
document.getElementById('out').textContent = JSON.stringify(results);
