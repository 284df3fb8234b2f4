// The dialogue's shared case table (tests/data/dialogue_cases.tsv), read as the
// end-to-end tests read it: five tab-separated fields, with the escapes \n \r \t \\
// and \xHH standing for bytes. Texts come back as latin1 strings, one character a byte.
'use strict';
const fs = require('fs');

function unescape(field) {
  return field.replace(/\\(x[0-9A-Fa-f]{2}|[nrt\\])/g, (all, code) => {
    if (code === 'n') return '\n';
    if (code === 'r') return '\r';
    if (code === 't') return '\t';
    if (code === '\\') return '\\';
    return String.fromCharCode(parseInt(code.slice(1), 16));
  });
}

function readCases(file) {
  const cases = [];
  for (const line of fs.readFileSync(file, 'latin1').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [name, input, output, exit, error] = line.split('\t');
    cases.push({ name, input: unescape(input), output: unescape(output),
                 exit: Number(exit), error: unescape(error || '') });
  }
  return cases;
}

module.exports = { readCases };
