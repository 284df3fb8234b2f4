// The page: the form of the dialogue and the batch of a field book, both computed
// in a worker by the programs themselves (worker.js). WORKER_SOURCE, the worker's
// whole script, is set before this text.
'use strict';

const encoder = new TextEncoder();
const latin1 = new TextDecoder('latin1');
const utf8 = new TextDecoder('utf-8');
const $ = (id) => document.getElementById(id);

// ---- The worker ----------------------------------------------------------------

const worker = new Worker(URL.createObjectURL(new Blob([WORKER_SOURCE], { type: 'text/javascript' })));
const pending = new Map();
let nextRun = 1;
let onProgress = null;

worker.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'ready') {
    window.wciecieReadyAt = performance.now();
    $('status').textContent = 'Gotowe.';
    $('status').dataset.state = 'ready';
    $('compute-point').disabled = false;
    $('compute-batch').disabled = false;
  } else if (message.type === 'failed') {
    $('status').textContent = 'Nie udało się uruchomić obliczeń: ' + message.message;
    $('status').dataset.state = 'failed';
  } else if (message.type === 'progress') {
    if (onProgress) onProgress(message);
  } else if (message.type === 'result') {
    const resolve = pending.get(message.id);
    pending.delete(message.id);
    resolve(message);
  }
};

// Runs one of the programs in the worker; resolves to its output, error and exit.
function run(program, args, stdin, files) {
  const id = nextRun++;
  return new Promise((resolve) => {
    pending.set(id, resolve);
    worker.postMessage({ id, program, args, stdin: stdin || new Uint8Array(0), files: files || {} });
  });
}

// ---- The dialogue as a form ----------------------------------------------------

const FIELDS = ['xa', 'ya', 'xb', 'yb', 'alpha', 'beta'];
const BLANK = /^[ \t]*$/;

// The program's standard input for the form: each field a line, in the dialogue's
// order. An empty field reads as 0, as an entry does that meets the end of input;
// after the last field filled in the input ends, so the program reads the rest as
// it reads an input that ends there. With all six given, one more line is the
// Enter the program waits for at its end.
function dialogueInput() {
  const values = FIELDS.map((name) => $(name).value);
  let last = -1;
  values.forEach((value, i) => { if (!BLANK.test(value)) last = i; });
  let text = '';
  for (let i = 0; i <= last; ++i) text += (BLANK.test(values[i]) ? '0' : values[i]) + '\n';
  if (last === FIELDS.length - 1) text += '\n';
  return encoder.encode(text);
}

// The console's report: "Exception CLASS in module NAME at LOCATION." and the message.
const REPORT = /^Exception (\S+) in module (.*) at ([0-9A-F]{8})\.\r\n(.*)\r\n/;

async function computePoint(event) {
  event.preventDefault();
  const output = $('dialogue-output');
  output.dataset.state = 'running';
  const result = await run('dialogue', [], dialogueInput());
  const stdout = latin1.decode(result.stdout);
  const stderr = latin1.decode(result.stderr);
  $('dialogue-transcript').textContent = stdout;
  $('dialogue-result').hidden = true;
  $('dialogue-failure').hidden = true;
  $('dialogue-stopped').hidden = true;
  output.dataset.exit = String(result.exitCode);
  if (result.stopped !== null) {
    $('stopped-message').textContent = result.stopped;
    $('dialogue-stopped').hidden = false;
    output.dataset.state = 'stopped';
    return;
  }
  const report = REPORT.exec(stderr);
  if (report) {
    $('failure-class').textContent = report[1];
    $('failure-message').textContent = report[4];
    $('failure-report').textContent = stderr;
    $('dialogue-failure').hidden = false;
    output.dataset.state = 'failed';
    return;
  }
  const x = /^X = .*$/m.exec(stdout);
  const y = /^Y = .*$/m.exec(stdout);
  $('result-x').textContent = x ? x[0].replace(/\r$/, '') : '';
  $('result-y').textContent = y ? y[0].replace(/\r$/, '') : '';
  $('dialogue-result').hidden = false;
  output.dataset.state = result.exitCode === 0 && x && y ? 'done' : 'unexpected';
}

$('dialogue-form').addEventListener('submit', computePoint);

// ---- The batch -----------------------------------------------------------------

// A text box, or the file chosen beside it: the file's bytes go to the program as
// they are (any encoding the program reads), until the box is edited.
function source(boxId, fileId, noteId) {
  const state = { bytes: null, name: '' };
  $(fileId).addEventListener('change', async () => {
    const file = $(fileId).files[0];
    if (!file) return;
    state.bytes = new Uint8Array(await file.arrayBuffer());
    state.name = file.name;
    $(noteId).textContent = `plik ${file.name}, ${state.bytes.length} B (używany zamiast pola)`;
    $(boxId).value = state.bytes.length > 200000 ? '' : utf8.decode(state.bytes);
  });
  $(boxId).addEventListener('input', () => {
    state.bytes = null;
    $(noteId).textContent = '';
  });
  return () => (state.bytes !== null ? { bytes: state.bytes, name: state.name }
                                     : { bytes: encoder.encode($(boxId).value), name: '' });
}
const fieldBookBytes = source('fieldbook', 'fieldbook-file', 'fieldbook-source');
const pointsBytes = source('points', 'points-file', 'points-source');

// The options box split as a shell would split plain words (quotes group words).
function splitOptions(text) {
  const words = [];
  const pattern = /"([^"]*)"|'([^']*)'|(\S+)/g;
  let found;
  while ((found = pattern.exec(text)) !== null) words.push(found[1] ?? found[2] ?? found[3]);
  return words;
}

// The inputs of the last batch, so that every download is made of the same ones.
let lastBatch = null;
const downloads = new Map();

const FORMATS = {
  'csv': { args: ['--format', 'csv'], file: 'wyniki.csv', type: 'text/csv' },
  'csv-comma': { args: ['--format', 'csv', '--decimal-comma'], file: 'wyniki-przecinek.csv', type: 'text/csv' },
  'dxf': { args: ['--format', 'dxf'], file: 'wyniki.dxf', type: 'application/dxf' },
  'html': { args: ['--format', 'html'], file: 'raport.html', type: 'text/html' },
};

function batchRun(kind) {
  // One worker thread: the page's WebAssembly has no threads, and the worker is the
  // page's second thread already.
  const files = { [lastBatch.fieldBookName]: lastBatch.fieldBook };
  const args = ['--jobs', '1', ...lastBatch.options];
  if (lastBatch.points !== null) {
    files[lastBatch.pointsName] = lastBatch.points;
    args.push('--points', lastBatch.pointsName);
  }
  args.push(...FORMATS[kind].args, lastBatch.fieldBookName);
  return run('batch', args, null, files);
}

async function output(kind) {
  if (!downloads.has(kind)) downloads.set(kind, batchRun(kind));
  return downloads.get(kind);
}

function showProgress(message) {
  const bar = $('batch-progress');
  if (message.bytesTotal > 0) {
    bar.max = message.bytesTotal;
    bar.value = message.bytesDone;
  }
  $('batch-progress-text').textContent = `${message.rows} wierszy`;
}

// The first rows of the table; the whole output stays for the downloads. The rows
// go in a few at a time, one batch a frame: drawing them all at once would hold the
// page for longer than a person notices.
const SHOWN_ROWS = 200;
const ROWS_A_FRAME = 20;

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));

async function showTable(bytes) {
  const table = $('batch-table');
  table.textContent = '';
  let start = 0;
  let line = 0;
  while (start < bytes.length && line <= SHOWN_ROWS) {
    let end = bytes.indexOf(10, start);
    if (end < 0) end = bytes.length;
    const cells = utf8.decode(bytes.subarray(start, end)).replace(/\r$/, '').split(',');
    const row = table.insertRow();
    if (line === 0) {
      for (const cell of cells) row.appendChild(document.createElement('th')).textContent = cell;
    } else {
      for (const cell of cells) row.insertCell().textContent = cell;
      row.dataset.nr = cells[0];
    }
    start = end + 1;
    if (++line % ROWS_A_FRAME === 0) await nextFrame();
  }
}

function countLines(bytes) {
  let total = 0;
  for (let i = 0; i < bytes.length; ++i) if (bytes[i] === 10) ++total;
  return total;
}

async function computeBatch() {
  const outputBox = $('batch-output');
  outputBox.dataset.state = 'running';
  for (const button of document.querySelectorAll('.download')) button.disabled = true;
  downloads.clear();
  reportDocument = null;
  $('show-sketch').disabled = true;
  $('sketch').textContent = '';
  $('sketch-note').textContent = '';
  const fieldBook = fieldBookBytes();
  const points = pointsBytes();
  // The files keep the names they were chosen under, so the program's messages name
  // them; the boxes' texts are dziennik.txt and punkty.txt.
  const fieldBookName = fieldBook.name || 'dziennik.txt';
  let pointsName = points.name || 'punkty.txt';
  if (pointsName === fieldBookName) pointsName = 'punkty-' + pointsName;
  lastBatch = {
    fieldBook: fieldBook.bytes,
    fieldBookName,
    points: points.bytes.length > 0 ? points.bytes : null,
    pointsName,
    options: splitOptions($('batch-options').value),
  };
  $('batch-progress').hidden = false;
  $('batch-progress').removeAttribute('value');
  onProgress = showProgress;
  const started = performance.now();
  const result = await output('csv');
  onProgress = null;
  $('batch-progress').hidden = true;
  const seconds = (performance.now() - started) / 1000;
  $('batch-messages').textContent = utf8.decode(result.stderr);
  if (result.stopped !== null) {
    $('batch-messages').textContent += '\nPrzeglądarka zatrzymała obliczenie: ' + result.stopped;
    outputBox.dataset.state = 'stopped';
    return;
  }
  const rows = Math.max(countLines(result.stdout) - 1, 0);
  $('batch-progress-text').textContent = '';
  $('batch-summary').textContent =
      `${rows} wierszy wyników w ${seconds.toFixed(2)} s` + (rows > SHOWN_ROWS ? `, pokazano ${SHOWN_ROWS}` : '');
  outputBox.dataset.exit = String(result.exitCode);
  outputBox.dataset.rows = String(rows);
  outputBox.dataset.seconds = String(seconds);
  for (const button of document.querySelectorAll('.download')) button.disabled = false;
  await showTable(result.stdout);
  $('show-sketch').disabled = false;
  outputBox.dataset.state = 'done';
}

$('compute-batch').addEventListener('click', computeBatch);

// ---- The sketch of a chosen point ------------------------------------------------

// The sketches are the batch program's own: each point's section of its HTML report
// holds one, drawn by the C++ sketch renderer. The report of a long run would be too
// large for a page to hold, so the sketches are offered up to this many rows.
const SKETCH_ROWS = 5000;
let reportDocument = null;

async function showSketch(nr) {
  const box = $('sketch');
  box.textContent = '';
  $('sketch-note').textContent = '';
  for (const row of document.querySelectorAll('#batch-table tr.chosen')) row.classList.remove('chosen');
  const row = document.querySelector(`#batch-table tr[data-nr="${CSS.escape(nr)}"]`);
  if (row) row.classList.add('chosen');
  if (Number($('batch-output').dataset.rows) > SKETCH_ROWS) {
    $('sketch-note').textContent = `Szkice są dostępne dla dzienników do ${SKETCH_ROWS} wierszy.`;
    box.dataset.state = 'too-many';
    return;
  }
  box.dataset.state = 'running';
  if (reportDocument === null) {
    const result = await output('html');
    reportDocument = new DOMParser().parseFromString(utf8.decode(result.stdout), 'text/html');
  }
  const section = reportDocument.querySelector(`section[data-nr="${CSS.escape(nr)}"]`);
  const svg = section ? section.querySelector('svg') : null;
  if (svg === null) {
    $('sketch-note').textContent = section ? `Punkt ${nr} nie ma szkicu (nie został obliczony).`
                                           : `W wynikach nie ma punktu ${nr}.`;
    box.dataset.state = 'none';
    return;
  }
  box.appendChild(document.importNode(svg, true));
  box.dataset.state = 'shown';
  box.dataset.nr = nr;
}

$('batch-table').addEventListener('click', (event) => {
  const row = event.target.closest('tr[data-nr]');
  if (row) {
    $('sketch-nr').value = row.dataset.nr;
    showSketch(row.dataset.nr);
  }
});
$('show-sketch').addEventListener('click', () => showSketch($('sketch-nr').value.trim()));

async function download(event) {
  const button = event.target;
  const kind = button.dataset.kind;
  const result = await output(kind);
  // The program's messages of this run too: a format can fail where the table did not
  // (a usage error of the options with this format, say).
  button.dataset.exit = String(result.exitCode);
  if (kind !== 'csv') $('batch-messages').textContent = utf8.decode(result.stderr);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([result.stdout], { type: FORMATS[kind].type }));
  link.download = FORMATS[kind].file;
  document.body.appendChild(link);
  link.click();
  link.remove();
}
for (const button of document.querySelectorAll('.download')) button.addEventListener('click', download);
