// The package under test: the built package folder (NUMRT_JS_PACKAGE, by
// default the wasm build tree's), imported through its Node entry.
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const packageDir = process.env.NUMRT_JS_PACKAGE ?? path.join(repository, 'build/wasm32-emscripten/bindings/js/package');

export const numrt = await import(pathToFileURL(path.join(packageDir, 'dist/node.js')).href);
