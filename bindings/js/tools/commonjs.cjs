// The package's CommonJS copy, for `require('numrt')` where node cannot
// require an ES module (node 18, or --no-experimental-require-module):
// each ES module of dist/ (the browser entry aside) rewritten as a .cjs
// file beside it (so that the .wasm is found beside it too), its import and export declarations turned into
// require and exports, import.meta.url into the file's URL; and the
// declarations copied as .d.cts, so that TypeScript types a require as
// CommonJS.  The statements are found by parsing (acorn), never by pattern.
//   node commonjs.cjs DIST
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const acorn = require('acorn');

const dist = process.argv[2];
const out = dist;

const cjsName = (specifier) => (specifier.startsWith('.') ? specifier.replace(/\.js$/, '.cjs') : specifier);

function convert(source, file) {
  const ast = acorn.parse(source, { ecmaVersion: 'latest', sourceType: 'module' });
  const edits = []; // [start, end, text]
  const exported = []; // [exported name, local expression]
  let counter = 0;
  const requireOf = (specifier) => `require(${JSON.stringify(cjsName(specifier))})`;
  for (const node of ast.body) {
    if (node.type === 'ImportDeclaration') {
      const parts = [];
      const named = [];
      const module = `__import${counter++}`;
      for (const s of node.specifiers) {
        if (s.type === 'ImportDefaultSpecifier') parts.push(`const ${s.local.name} = ${module}.default ?? ${module};`);
        else if (s.type === 'ImportNamespaceSpecifier') parts.push(`const ${s.local.name} = ${module};`);
        else named.push(s.imported.name === s.local.name ? s.local.name : `${s.imported.name}: ${s.local.name}`);
      }
      if (named.length) parts.push(`const { ${named.join(', ')} } = ${module};`);
      edits.push([node.start, node.end, `const ${module} = ${requireOf(node.source.value)}; ${parts.join(' ')}`]);
    } else if (node.type === 'ExportNamedDeclaration') {
      if (node.source) {
        const module = `__import${counter++}`;
        for (const s of node.specifiers) exported.push([s.exported.name, `${module}.${s.local.name}`]);
        edits.push([node.start, node.end, `const ${module} = ${requireOf(node.source.value)};`]);
      } else if (node.declaration) {
        const d = node.declaration;
        const names = d.type === 'VariableDeclaration' ? d.declarations.map((v) => v.id.name) : [d.id.name];
        for (const name of names) exported.push([name, name]);
        edits.push([node.start, d.start, '']);
      } else {
        for (const s of node.specifiers) exported.push([s.exported.name, s.local.name]);
        edits.push([node.start, node.end, '']);
      }
    } else if (node.type === 'ExportDefaultDeclaration') {
      const d = node.declaration;
      if (d.id) {
        exported.push(['default', d.id.name]);
        edits.push([node.start, d.start, '']);
      } else {
        exported.push(['default', '__default']);
        edits.push([node.start, d.start, 'const __default = ']);
      }
    } else if (node.type === 'ExportAllDeclaration') {
      throw new Error(`${file}: export * is not converted`);
    }
  }
  // import.meta.url, wherever it is.
  (function walk(node) {
    if (!node || typeof node.type !== 'string') return;
    if (node.type === 'MetaProperty' && node.meta.name === 'import') throw new Error(`${file}: import.meta outside .url`);
    if (node.type === 'MemberExpression' && node.object.type === 'MetaProperty' && node.property.name === 'url') {
      edits.push([node.start, node.end, "require('node:url').pathToFileURL(__filename).href"]);
      return;
    }
    for (const key of Object.keys(node)) {
      const v = node[key];
      if (Array.isArray(v)) v.forEach(walk);
      else if (v && typeof v === 'object' && typeof v.type === 'string') walk(v);
    }
  })(ast);
  edits.sort((a, b) => b[0] - a[0]);
  let text = source;
  for (const [start, end, replacement] of edits) text = text.slice(0, start) + replacement + text.slice(end);
  // Live bindings as getters, as an ES module's exports are.
  const lines = exported.map(([name, local]) => `  ${JSON.stringify(name)}: { enumerable: true, get: () => ${local} },`);
  return `'use strict';\n${text}\nObject.defineProperties(module.exports, {\n${lines.join('\n')}\n});\n`;
}

for (const name of fs.readdirSync(dist)) {
  const file = path.join(dist, name);
  if (name.endsWith('.js') && name !== 'browser.js') {
    fs.writeFileSync(path.join(out, name.replace(/\.js$/, '.cjs')), convert(fs.readFileSync(file, 'utf8'), file));
  } else if (name.endsWith('.d.ts')) {
    const text = fs.readFileSync(file, 'utf8').replace(/(from\s+'\.\/[^']+)\.js'/g, "$1.cjs'");
    fs.writeFileSync(path.join(out, name.replace(/\.d\.ts$/, '.d.cts')), text);
  }
}
