// A field book of many inline rows, all different, for the page's long runs.
'use strict';

function bigFieldBook(rows) {
  const lines = [];
  for (let i = 1; i <= rows; ++i) {
    const shift = (i % 997) * 0.125;
    const alpha = 40 + (i % 40);
    const beta = 35 + (i % 37);
    lines.push(`${i},${5000 + shift},${5000 - shift},${5300 + shift},${5400 + shift},${alpha},${beta}\n`);
  }
  return Buffer.from(lines.join(''), 'latin1');
}

module.exports = { bigFieldBook };
