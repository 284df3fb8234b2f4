// The browser page's figures: its size (bytes, and gzip -9 bytes), the time from
// opening its file to ready in headless Chromium (the median of several loads), and
// the rows per second of its batch on a 100,000-row field book against the native
// wciecie-batch (--jobs 1 and the default) on the same machine and the same book.
//   node web/tests/page_figures.js PAGE NATIVE_WCIECIE_BATCH
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { launch, openPage } = require('./browser.js');
const { bigFieldBook } = require('./big_batch.js');

const LOADS = 7;
const RUNS = 3;
const ROWS = 100000;
const [page, nativeBatch] = process.argv.slice(2);
if (!page || !nativeBatch) {
  console.error('usage: node page_figures.js PAGE NATIVE_WCIECIE_BATCH');
  process.exit(2);
}
process.env.WCIECIE_PAGE = page;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const bytes = fs.readFileSync(page);
  console.log(`page: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} bytes gzip -9`);

  const browser = await launch();
  try {
    const ready = [];
    for (let i = 0; i < LOADS; ++i) {
      const { context, page: tab } = await openPage(browser);
      ready.push(await tab.evaluate(() => window.wciecieReadyAt));
      await context.close();
    }
    console.log(`opening to ready: median ${median(ready).toFixed(0)} ms of ${LOADS} loads ` +
                `(${ready.map((t) => t.toFixed(0)).join(', ')})`);

    const book = bigFieldBook(ROWS);
    const pageRates = [];
    for (let i = 0; i < RUNS; ++i) {
      const { context, page: tab } = await openPage(browser);
      await tab.setInputFiles('#fieldbook-file', { name: 'duzy.txt', mimeType: 'text/plain', buffer: book });
      await tab.waitForFunction(() => document.getElementById('fieldbook-source').textContent !== '');
      await tab.click('#compute-batch');
      await tab.waitForSelector('#batch-output[data-state="done"]', { timeout: 600000 });
      const rows = Number(await tab.getAttribute('#batch-output', 'data-rows'));
      if (rows !== ROWS) throw new Error(`the page gave ${rows} rows`);
      pageRates.push(rows / Number(await tab.getAttribute('#batch-output', 'data-seconds')));
      await context.close();
    }
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'wciecie-figures-'));
    const file = path.join(folder, 'duzy.txt');
    fs.writeFileSync(file, book);
    const nativeRate = (extra) => {
      const rates = [];
      for (let i = 0; i < RUNS; ++i) {
        const started = process.hrtime.bigint();
        execFileSync(nativeBatch, [...extra, '--format', 'csv', file], { stdio: ['ignore', 'ignore', 'ignore'] });
        rates.push(ROWS / (Number(process.hrtime.bigint() - started) / 1e9));
      }
      return median(rates);
    };
    const oneThread = nativeRate(['--jobs', '1']);
    const allThreads = nativeRate([]);
    fs.rmSync(folder, { recursive: true });
    const pageRate = median(pageRates);
    console.log(`${ROWS} rows, CSV, median of ${RUNS} runs (${os.cpus().length} processors):`);
    console.log(`  page (WebAssembly, one worker):  ${pageRate.toFixed(0)} rows/s`);
    console.log(`  native --jobs 1:                 ${oneThread.toFixed(0)} rows/s ` +
                `(page at ${(100 * pageRate / oneThread).toFixed(0)}%)`);
    console.log(`  native, default jobs:            ${allThreads.toFixed(0)} rows/s ` +
                `(page at ${(100 * pageRate / allThreads).toFixed(0)}%)`);
  } finally {
    await browser.close();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
