// The batch case table (tests/data/batch_cases/) through the page: for every case
// that writes CSV or DXF from one field book (and at most one points list) to
// standard output, the page's download of that format must hold the program's
// expected bytes, and the page must show its exit code. The case's other options go
// into the page's options box as they are; its files are chosen in the file fields.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { launch, openPage } = require('./browser.js');

const CASES = path.join(process.env.WCIECIE_TEST_DATA || path.join(__dirname, '../../tests/data'),
                        'batch_cases');

// The long options that take a value, as the native program's --help names them
// ("  --points FILE", "  -o, --output FILE"): a list kept here by hand would take a
// new option's value for a field book.
const HELP = require('child_process').execFileSync(process.env.WCIECIE_NATIVE_BATCH, ['--help'],
  { env: { ...process.env, LANG: 'C', LC_ALL: 'C' } }).toString('latin1');
const VALUED = new Set([...HELP.matchAll(/^ +(?:-\w, )?(--[a-z-]+) [A-Z]/gm)].map((m) => m[1]));

// The page's run of a case, or why the page cannot make it: the page reads one field
// book and one points list from files and writes to a download, not to -o FILE.
function planOf(name) {
  const folder = path.join(CASES, name);
  const args = fs.readFileSync(path.join(folder, 'args'), 'latin1').split('\n').filter((a) => a !== '');
  const plan = { name, folder, options: [], fieldBook: null, points: null, kind: null };
  for (let i = 0; i < args.length; ++i) {
    const arg = args[i];
    if (arg === '--format') {
      plan.format = args[++i];
    } else if (arg === '--decimal-comma') {
      plan.decimalComma = true;
    } else if (arg === '--points') {
      if (plan.points !== null) return null;
      plan.points = args[++i];
    } else if (/^(-o|--output)/.test(arg)) {
      return null;
    } else if (VALUED.has(arg)) {
      plan.options.push(arg, args[++i]);
    } else if (arg.startsWith('-')) {
      if (arg === '-' || /^(-o|--output)/.test(arg)) return null;
      plan.options.push(arg);
    } else {
      if (plan.fieldBook !== null) return null;
      plan.fieldBook = arg;
    }
  }
  if (plan.fieldBook === null || fs.existsSync(path.join(folder, 'stdin'))) return null;
  if (plan.format === 'csv') plan.kind = plan.decimalComma ? 'csv-comma' : 'csv';
  else if (plan.format === 'dxf' && !plan.decimalComma) plan.kind = 'dxf';
  else return null;
  return plan;
}

const names = fs.readdirSync(CASES).filter((n) => fs.statSync(path.join(CASES, n)).isDirectory()).sort();
const plans = names.map(planOf).filter((p) => p !== null);
console.log(`batch cases: ${names.length}; through the page (CSV or DXF from files): ${plans.length}`);

async function choose(page, selector, file) {
  await page.setInputFiles(selector, file === null ? [] : file);
}

test('the batch case table through the page', async (t) => {
  assert.ok(plans.length >= 20, 'the table has enough CSV and DXF cases');
  const browser = await launch();
  const { page, problems } = await openPage(browser);
  try {
    for (const plan of plans) {
      await t.test(plan.name, async () => {
        // A fresh page state: the boxes emptied, then the case's files chosen.
        await page.fill('#fieldbook', '');
        await page.fill('#points', '');
        await choose(page, '#fieldbook-file', path.join(plan.folder, plan.fieldBook));
        await choose(page, '#points-file', plan.points === null ? null : path.join(plan.folder, plan.points));
        await page.waitForFunction((hasPoints) =>
            document.getElementById('fieldbook-source').textContent !== '' &&
            (document.getElementById('points-source').textContent !== '') === hasPoints, plan.points !== null);
        await page.fill('#batch-options', plan.options.map((o) => (/\s/.test(o) ? `"${o}"` : o)).join(' '));
        await page.$eval('#batch-output', (e) => { e.dataset.state = 'waiting'; });
        await page.click('#compute-batch');
        const output = await page.waitForSelector('#batch-output[data-state="done"], #batch-output[data-state="stopped"]');
        assert.strictEqual(await output.getAttribute('data-state'), 'done');
        const [download] = await Promise.all([
          page.waitForEvent('download'),
          page.click(`.download[data-kind="${plan.kind}"]`),
        ]);
        const expectedExit = Number(fs.readFileSync(path.join(plan.folder, 'expected.exit'), 'latin1'));
        const exit = await page.getAttribute(`.download[data-kind="${plan.kind}"]`, 'data-exit');
        assert.strictEqual(Number(exit), expectedExit, 'the exit code');
        const bytes = fs.readFileSync(await download.path());
        const expected = fs.readFileSync(path.join(plan.folder, 'expected.stdout'));
        assert.ok(bytes.equals(expected), `the ${plan.kind} bytes:\n${bytes.toString('latin1')}\n---- expected:\n${expected.toString('latin1')}`);
      });
    }
    assert.deepStrictEqual(problems, [], 'no script errors on the page');
  } finally {
    await browser.close();
  }
});
