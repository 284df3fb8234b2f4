// The page as it looks with a point and the worked field book computed and a point's
// sketch shown: a screenshot, checked to show a page rather than a blank or failed
// one (many distinct colours, the result, the table and the sketch in the page). It
// is left as page.png in the test's folder; docs/page.png in the README is one of
// these.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { launch, openPage } = require('./browser.js');

const EXAMPLES = path.join(__dirname, '../../examples');
const ENTRIES = { xa: '5000', ya: '5000', xb: '5300', yb: '5400', alpha: '60', beta: '55' };

test('a screenshot of the page in use shows the page', async () => {
  const browser = await launch();
  const { page, problems } = await openPage(browser, { viewport: { width: 900, height: 1000 } });
  try {
    for (const [field, value] of Object.entries(ENTRIES)) await page.fill('#' + field, value);
    await page.click('#compute-point');
    await page.waitForSelector('#dialogue-output[data-state="done"]');
    await page.setInputFiles('#fieldbook-file', path.join(EXAMPLES, 'fieldbook.txt'));
    await page.setInputFiles('#points-file', path.join(EXAMPLES, 'points.txt'));
    await page.waitForFunction(() => document.getElementById('points-source').textContent !== '');
    await page.click('#compute-batch');
    await page.waitForSelector('#batch-output[data-state="done"]');
    assert.strictEqual(await page.textContent('#result-x'), 'X = 4884.832m');
    assert.ok(await page.$$eval('#batch-table tr[data-nr]', (rows) => rows.length) > 0, 'the table has rows');
    await page.click('#batch-table tr[data-nr="201"]');
    await page.waitForSelector('#sketch[data-state="shown"] svg');

    const png = await page.screenshot({ fullPage: true });
    fs.writeFileSync('page.png', png);
    // The browser decodes its own screenshot and counts the colours in it.
    const colours = await page.evaluate(async (base64) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + base64;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = new Uint32Array(context.getImageData(0, 0, image.width, image.height).data.buffer);
      return new Set(pixels).size;
    }, png.toString('base64'));
    console.log(`screenshot: ${png.length} bytes, ${colours} distinct colours`);
    assert.ok(colours >= 64, `only ${colours} colours: a blank page?`);
    assert.deepStrictEqual(problems, []);
  } finally {
    await browser.close();
  }
});
