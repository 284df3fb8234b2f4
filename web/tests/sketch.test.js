// The chosen point's sketch on the page is the batch program's own: for every point
// of the worked example that has one, the <svg> the page shows after a click on its
// row is the one of that point's section in the HTML report of the native
// wciecie-batch (WCIECIE_NATIVE_BATCH) for the same files, both read by the browser's
// parser; a failed point shows none, and says so.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { execFileSync } = require('child_process');
const { launch, openPage } = require('./browser.js');

const EXAMPLES = path.join(__dirname, '../../examples');

function nativeReport() {
  const batch = process.env.WCIECIE_NATIVE_BATCH;
  if (!batch) throw new Error('WCIECIE_NATIVE_BATCH must name the native wciecie-batch');
  try {
    return execFileSync(batch, ['--points', 'points.txt', '--format', 'html', 'fieldbook.txt'],
                        { cwd: EXAMPLES, stdio: ['ignore', 'pipe', 'ignore'] }).toString('utf8');
  } catch (e) {
    if (e.status === 1) return e.stdout.toString('utf8');  // the example has a failed row
    throw e;
  }
}

test('the sketch of a chosen point is the batch program\'s', async (t) => {
  const report = nativeReport();
  const browser = await launch();
  const { page, problems } = await openPage(browser);
  try {
    await page.setInputFiles('#fieldbook-file', path.join(EXAMPLES, 'fieldbook.txt'));
    await page.setInputFiles('#points-file', path.join(EXAMPLES, 'points.txt'));
    await page.waitForFunction(() => document.getElementById('points-source').textContent !== '');
    await page.click('#compute-batch');
    await page.waitForSelector('#batch-output[data-state="done"]');
    const numbers = await page.$$eval('#batch-table tr[data-nr]', (rows) => rows.map((r) => r.dataset.nr));
    assert.ok(numbers.length >= 4, 'the example has its points');
    let drawn = 0;
    for (const nr of numbers) {
      await t.test(`point ${nr}`, async () => {
        await page.$eval('#sketch', (e) => { e.dataset.state = 'waiting'; });
        await page.click(`#batch-table tr[data-nr="${nr}"]`);
        await page.waitForSelector('#sketch:not([data-state="waiting"]):not([data-state="running"])',
                                   { state: 'attached' });
        const expected = await page.evaluate(([html, nr]) => {
          const section = new DOMParser().parseFromString(html, 'text/html')
              .querySelector(`section[data-nr="${CSS.escape(nr)}"]`);
          const svg = section && section.querySelector('svg');
          return svg ? svg.outerHTML : null;
        }, [report, nr]);
        const shown = await page.$eval('#sketch', (e) => (e.querySelector('svg') ? e.querySelector('svg').outerHTML : null));
        assert.strictEqual(shown, expected);
        if (expected === null) {
          assert.notStrictEqual(await page.textContent('#sketch-note'), '', 'a point without a sketch says so');
        } else {
          ++drawn;
          assert.ok(await page.$eval('#batch-table tr.chosen', (r) => r.dataset.nr) === nr, 'the row is marked');
        }
      });
    }
    assert.ok(drawn >= 3, 'the computed points were drawn');
    assert.deepStrictEqual(problems, []);
  } finally {
    await browser.close();
  }
});
