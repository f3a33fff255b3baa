// eslint's configuration for the project's JavaScript (run by the lint
// stage, scripts/stages/15-lint.sh, as `npx eslint`; eslint, @eslint/js and
// globals are pinned in the root package.json): eslint's recommended rules
// over the browser page (web/), the npm package (bindings/js) with its tests
// and benchmark.  Any finding fails the stage; a finding that is not a fault
// is suppressed at its line with `// eslint-disable-next-line RULE -- why`.
// The TypeScript (the package's declarations and example) is checked by
// `tsc --strict` in the npm stage.
'use strict';

const js = require('@eslint/js');
const globals = require('globals');

module.exports = [
  {
    // Build trees, installed packages, the generated wasm loaders.
    ignores: ['build/**', '**/node_modules/**', '**/dist/**'],
  },
  js.configs.recommended,
  {
    rules: {
      // An argument a callback must accept but does not read is named with a
      // leading underscore.
      'no-unused-vars': ['error', { argsIgnorePattern: '^_', caughtErrors: 'none' }],
    },
  },
  {
    // This file, in CommonJS (the root package is not a module).
    files: ['eslint.config.js'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
  {
    // The page's script: a browser ES module over the npm package.
    files: ['web/**/*.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
  {
    // The page's end-to-end test: Node, driving a browser; the functions it
    // hands to the page run there, with the browser's globals.
    files: ['web/tests/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
  {
    // The npm package: ES modules for Node and browsers alike; its tests
    // and benchmark run under Node.
    files: ['bindings/js/**/*.js', 'bindings/js/**/*.mjs'],
    languageOptions: {
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser },
    },
  },
  {
    // The package's CommonJS side: the converter that makes its CommonJS
    // copy, and the check that requires it.
    files: ['bindings/js/**/*.cjs'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
  {
    // The release stage's check of the npm tarball (packaging/tests): Node.
    files: ['packaging/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
];
