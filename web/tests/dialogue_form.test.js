// Every case of the dialogue's case table through the page's form: the page must
// answer with the console's bytes (the whole transcript), its exit code, and its
// result or its failure report.
//
// The form has one field per entry. Each field gets the next input line that holds
// anything but blanks, as the console would read its entry from that line; once the
// input has no more such lines, the rest of the fields stay empty (an empty field
// reads as 0, as an entry at the end of input does). A text field cannot hold a line
// break: a line with a CR inside goes in up to that CR, where the console's number
// ends too (the console skips the rest of the line either way).
//
// Failures of the streams themselves (EInOutError other than a malformed number)
// cannot come from a form; those cases are skipped and listed.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { launch, openPage } = require('./browser.js');
const { readCases } = require('./dialogue_cases.js');

const TABLE = path.join(process.env.WCIECIE_TEST_DATA || path.join(__dirname, '../../tests/data'),
                        'dialogue_cases.tsv');
const FIELDS = ['xa', 'ya', 'xb', 'yb', 'alpha', 'beta'];
const BLANK = /^[ \t]*$/;
const NUMBER_FAILURE = 'Invalid numeric input.';

function fieldsOf(input) {
  const lines = input.split('\n').map((line) => line.split('\r')[0]);
  return lines.filter((line) => !BLANK.test(line)).slice(0, FIELDS.length);
}

function reportParts(error) {
  const found = /^Exception (\S+) in module \{MODULE\} at \{LOCATION\}\.\r\n(.*)\r\n/.exec(error);
  return found ? { className: found[1], message: found[2] } : null;
}

function isStreamFailure(c) {
  const report = reportParts(c.error);
  return report !== null && report.className === 'EInOutError' && report.message !== NUMBER_FAILURE;
}

// The report with its two masks as a pattern: the module is the program's own name,
// the location 8 hexadecimal digits of no meaning in a page.
function reportPattern(error) {
  const quoted = error.replace(/[.*+?^$()|[\]\\]/g, '\\$&');
  return new RegExp('^' + quoted.replace('{MODULE}', 'wciecie').replace('{LOCATION}', '[0-9A-F]{8}') + '$');
}

const cases = readCases(TABLE);
const skipped = cases.filter(isStreamFailure).map((c) => c.name);
console.log(`dialogue cases: ${cases.length}; skipped (failures of the streams): ` +
            (skipped.length ? skipped.join(', ') : 'none'));

test('the dialogue case table through the form', async (t) => {
  assert.ok(cases.length > 30, 'the case table was read');
  const browser = await launch();
  const { page, problems } = await openPage(browser);
  try {
    for (const c of cases) {
      if (skipped.includes(c.name)) continue;
      await t.test(c.name, async () => {
        const fields = fieldsOf(c.input);
        for (let i = 0; i < FIELDS.length; ++i) await page.fill('#' + FIELDS[i], fields[i] ?? '');
        await page.$eval('#dialogue-output', (e) => { e.dataset.state = 'waiting'; });
        await page.click('#compute-point');
        const output = await page.waitForSelector('#dialogue-output:not([data-state="waiting"]):not([data-state="running"])');
        const state = await output.getAttribute('data-state');
        assert.strictEqual(await page.textContent('#dialogue-transcript'), c.output, 'the transcript');
        assert.strictEqual(Number(await output.getAttribute('data-exit')), c.exit, 'the exit code');
        if (c.error === '') {
          assert.strictEqual(state, 'done');
          const shown = [await page.textContent('#result-x'), await page.textContent('#result-y')];
          const expected = c.output.split('\r\n').filter((line) => /^[XY] = /.test(line));
          assert.deepStrictEqual(shown, expected, 'the result');
        } else {
          assert.strictEqual(state, 'failed');
          const report = reportParts(c.error);
          assert.strictEqual(await page.textContent('#failure-class'), report.className);
          assert.strictEqual(await page.textContent('#failure-message'), report.message);
          assert.match(await page.textContent('#failure-report'), reportPattern(c.error));
        }
      });
    }
    assert.deepStrictEqual(problems, [], 'no script errors on the page');
  } finally {
    await browser.close();
  }
});

// What the table cannot show: a field left empty (or blank) among filled ones reads as
// 0, where a console would skip the empty line and read the next entry into it. The
// page must answer as the console program (WCIECIE_NATIVE_DIALOGUE) does when 0 is
// typed there.
const FORM_ONLY = [
  { name: 'empty-second-field', fields: ['5000', '', '5300', '5400', '60', '55'],
    console: '5000\n0\n5300\n5400\n60\n55\n\n' },
  { name: 'blank-fourth-field', fields: ['1000', '2000', '1250', ' \t ', '50', '50'],
    console: '1000\n2000\n1250\n0\n50\n50\n\n' },
  { name: 'only-the-angles', fields: ['', '', '', '', '60', '55'],
    console: '0\n0\n0\n0\n60\n55\n\n' },
];

test('empty fields among filled ones read as 0', async (t) => {
  const { execFileSync } = require('child_process');
  const dialogue = process.env.WCIECIE_NATIVE_DIALOGUE;
  assert.ok(dialogue, 'WCIECIE_NATIVE_DIALOGUE names the console program');
  const runConsole = (input) => {
    try {
      return { stdout: execFileSync(dialogue, [], { input, stdio: ['pipe', 'pipe', 'ignore'] }).toString('latin1'), exit: 0 };
    } catch (e) {
      return { stdout: e.stdout.toString('latin1'), exit: e.status };
    }
  };
  const browser = await launch();
  const { page } = await openPage(browser);
  try {
    for (const c of FORM_ONLY) {
      await t.test(c.name, async () => {
        for (let i = 0; i < FIELDS.length; ++i) await page.fill('#' + FIELDS[i], c.fields[i]);
        await page.$eval('#dialogue-output', (e) => { e.dataset.state = 'waiting'; });
        await page.click('#compute-point');
        const output = await page.waitForSelector('#dialogue-output:not([data-state="waiting"]):not([data-state="running"])');
        const expected = runConsole(c.console);
        assert.strictEqual(await page.textContent('#dialogue-transcript'), expected.stdout);
        assert.strictEqual(Number(await output.getAttribute('data-exit')), expected.exit);
      });
    }
  } finally {
    await browser.close();
  }
});
