// Makes the one-file page: the template with the page's script and, as a string,
// the worker's whole script (both programs' factories with their WebAssembly inline,
// then worker.js).
// node assemble_page.js TEMPLATE PAGE_JS WORKER_JS DIALOGUE_JS BATCH_JS OUTPUT
'use strict';
const fs = require('fs');
const [template, pageJs, workerJs, dialogueJs, batchJs, output] = process.argv.slice(2);
const read = (file) => fs.readFileSync(file, 'utf8');

const workerSource = [read(dialogueJs), read(batchJs), read(workerJs)].join('\n;\n');
// A string literal inside a script element: "</" would end the element.
const literal = JSON.stringify(workerSource)
    .replace(/<\//g, '<\\/').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
const page = read(template).split('/*@WORKER@*/').join(literal)
    .split('/*@PAGE@*/').join(read(pageJs).replace(/<\/script/gi, '<\\/script'));
fs.writeFileSync(output, page);
