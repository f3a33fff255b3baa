// Run from a scratch project that installed the release's npm tarball:
// the package resolves by its name and computes; its version is printed
// for the release check to compare.
import { createRequire } from 'node:module';

import { Runtime } from 'numrt';

const rt = await Runtime.create();
const sum = rt.eval('3 + 0.5');
rt.close();
const { version } = createRequire(import.meta.url)('numrt/package.json');
console.log(`node ${process.versions.node}, numrt ${version}: 3 + 0.5 = ${sum}`);
if (sum !== 3.5) process.exit(1);
