// The chosen point's sketch on the page is the batch program's own: for every point
// of the worked example that has one, the <svg> the page shows after a click on its
// row is the one of that point's section in the HTML report of the native
// wciecie-batch (WCIECIE_NATIVE_BATCH) for the same files, both read by the browser's
// parser; a failed point shows none, and says so. The report offered for download is
// that native report too, and its language is the browser's, as the console programs'
// is the locale's.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { launch, openPage } = require('./browser.js');

const EXAMPLES = path.join(__dirname, '../../examples');

function nativeReport(language = 'en') {
  const batch = process.env.WCIECIE_NATIVE_BATCH;
  if (!batch) throw new Error('WCIECIE_NATIVE_BATCH must name the native wciecie-batch');
  try {
    return execFileSync(batch, ['--lang', language, '--points', 'points.txt', '--format', 'html', 'fieldbook.txt'],
                        { cwd: EXAMPLES, stdio: ['ignore', 'pipe', 'ignore'] }).toString('utf8');
  } catch (e) {
    if (e.status === 1) return e.stdout.toString('utf8');  // the example has a failed row
    throw e;
  }
}

// The date element without its moment: the machine's form in its datetime, and the text.
const undated = (html) =>
  html.replace(/(<time class="report-date")[^>]*>[^<]*(<\/time>)/, '$1>$2');

async function computeExample(page) {
  await page.setInputFiles('#fieldbook-file', path.join(EXAMPLES, 'fieldbook.txt'));
  await page.setInputFiles('#points-file', path.join(EXAMPLES, 'points.txt'));
  await page.waitForFunction(() => document.getElementById('points-source').textContent !== '');
  await page.click('#compute-batch');
  await page.waitForSelector('#batch-output[data-state="done"]');
}

async function downloadedReport(page) {
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    page.click('.download[data-kind="html"]'),
  ]);
  const html = fs.readFileSync(await download.path()).toString('utf8');
  assert.match(html, /<time class="report-date" datetime="[^"]+">[^<]+ [+-]\d\d:\d\d<\/time>/,
               'the report is dated, with the offset of its local time');
  return html;
}

test('the sketch of a chosen point is the batch program\'s', async (t) => {
  const report = nativeReport();
  const browser = await launch();
  const { page, problems } = await openPage(browser, { locale: 'en-US' });
  try {
    await computeExample(page);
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

    // The download is the native report, but for the moment of the run in its date.
    assert.strictEqual(undated(await downloadedReport(page)), undated(report));
    assert.deepStrictEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test('a browser in Polish gets the report in Polish', async () => {
  const report = nativeReport('pl');
  assert.match(report, /<html lang="pl">/);
  const browser = await launch();
  const { page, problems } = await openPage(browser, { locale: 'pl-PL' });
  try {
    await computeExample(page);
    assert.strictEqual(undated(await downloadedReport(page)), undated(report));
    assert.deepStrictEqual(problems, []);
  } finally {
    await browser.close();
  }
});
