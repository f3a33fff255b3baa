// Prints the README's JavaScript lines (the first js block of its
// JavaScript section) as a module, so that the npm stage runs them as
// written in a project where the tarball is installed.  With --install, it
// prints the section's `npm install` line instead; with --commonjs, the
// first js block that calls require().
import { readFileSync } from 'node:fs';

const [file, mode] = process.argv.slice(2);
const text = readFileSync(file, 'utf8');
const section = /^#{2,3} [^\n]*JavaScript[^\n]*\n([\s\S]*?)(?=^#{1,3} |(?![\s\S]))/m.exec(text);
if (!section) {
  console.error(`${file} has no JavaScript section`);
  process.exit(1);
}
if (mode === '--install') {
  const install = /^\s*(npm install [^\n]+)$/m.exec(section[1]);
  if (!install) {
    console.error('the JavaScript section has no npm install line');
    process.exit(1);
  }
  console.log(install[1].trim());
} else {
  const blocks = [...section[1].matchAll(/```(?:js|javascript)\n([\s\S]*?)```/g)].map((m) => m[1]);
  const code = mode === '--commonjs' ? blocks.find((b) => /\brequire\(/.test(b)) : blocks[0];
  if (code === undefined) {
    console.error(`the JavaScript section has no ${mode === '--commonjs' ? 'CommonJS ' : ''}js block`);
    process.exit(1);
  }
  process.stdout.write(code);
}
