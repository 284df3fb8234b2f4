// 100,000 rows through the page's batch: the page must stay responsive. A timer on
// the page, every 15 ms, records the largest gap between its calls from the click
// to the finished table; the work happens in the worker, so no gap may reach 200 ms.
// The progress bar must move meanwhile, and every row must come back.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { launch, openPage } = require('./browser.js');
const { bigFieldBook } = require('./big_batch.js');

const ROWS = 100000;
const LIMIT_MS = 200;

test('100,000 rows leave the page responsive', async () => {
  const browser = await launch();
  const { page, problems } = await openPage(browser);
  try {
    await page.setInputFiles('#fieldbook-file',
                             { name: 'duzy.txt', mimeType: 'text/plain', buffer: bigFieldBook(ROWS) });
    await page.waitForFunction(() => document.getElementById('fieldbook-source').textContent !== '');
    await page.evaluate(() => {
      const watch = { largestGap: 0, progressSeen: 0, last: performance.now() };
      window.responsiveness = watch;
      watch.timer = setInterval(() => {
        const now = performance.now();
        watch.largestGap = Math.max(watch.largestGap, now - watch.last);
        watch.last = now;
        if (Number(document.getElementById('batch-progress').value) > 0) ++watch.progressSeen;
      }, 15);
    });
    await page.click('#compute-batch');
    await page.waitForSelector('#batch-output[data-state="done"]', { timeout: 300000 });
    // One more tick after the table is drawn, so that its drawing counts too.
    await page.waitForTimeout(50);
    const watch = await page.evaluate(() => {
      clearInterval(window.responsiveness.timer);
      return window.responsiveness;
    });
    const rows = Number(await page.getAttribute('#batch-output', 'data-rows'));
    const seconds = Number(await page.getAttribute('#batch-output', 'data-seconds'));
    console.log(`rows ${rows}, ${seconds.toFixed(2)} s, ${(rows / seconds).toFixed(0)} rows/s, ` +
                `largest timer gap ${watch.largestGap.toFixed(1)} ms, progress seen ${watch.progressSeen} times`);
    assert.strictEqual(rows, ROWS, 'every row came back');
    assert.ok(watch.progressSeen > 0, 'the progress bar moved during the run');
    assert.ok(watch.largestGap < LIMIT_MS, `largest gap ${watch.largestGap} ms`);
    assert.deepStrictEqual(problems, []);
  } finally {
    await browser.close();
  }
});
