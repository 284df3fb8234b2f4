// The page's worker: runs the two programs, compiled to WebAssembly, as they run on
// a console. Each run is a fresh instance of the program (its globals, its
// in-memory files and its exit all its own), made from a module compiled once.
// The programs' factories (WciecieDialogue, WciecieBatch) come before this text in
// the same script, each carrying its WebAssembly inline.
'use strict';

// The inline WebAssembly, taken out of the factory's own text and compiled once.
function compileInline(factory) {
  const found = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(factory.toString());
  if (!found) return Promise.reject(new Error('no WebAssembly inside the program script'));
  const text = atob(found[1]);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return WebAssembly.compile(bytes);
}

const PROGRAMS = {
  dialogue: { factory: WciecieDialogue, module: compileInline(WciecieDialogue) },
  batch: { factory: WciecieBatch, module: compileInline(WciecieBatch) },
};

// Bytes written by a program, one at a time, into a buffer that doubles as needed.
class ByteSink {
  constructor() { this.bytes = new Uint8Array(1 << 16); this.length = 0; }
  push(code) {
    if (this.length === this.bytes.length) {
      const larger = new Uint8Array(this.bytes.length * 2);
      larger.set(this.bytes);
      this.bytes = larger;
    }
    this.bytes[this.length++] = code & 0xff;  // the runtime passes signed bytes
  }
  take() { return this.bytes.slice(0, this.length); }
}

// One run of a program: `args` its arguments, `stdin` the bytes of standard input,
// `files` the in-memory files to make first ({path: bytes}). The result has the
// bytes of standard output and error and the exit code; `stopped` the browser's
// message when the instance itself ended in a WebAssembly fault.
async function runProgram(name, args, stdin, files, id) {
  const program = PROGRAMS[name];
  const module = await program.module;
  const out = new ByteSink();
  const err = new ByteSink();
  let next = 0;
  let exitCode = null;
  const instance = await program.factory({
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((made) => receive(made, module));
      return {};
    },
    stdin: () => (next < stdin.length ? stdin[next++] : null),
    stdout: (code) => out.push(code),
    stderr: (code) => err.push(code),
    print: () => {},
    printErr: () => {},
    onExit: (code) => { exitCode = code; },
    // The runtime's exit would end the worker's script; here it only ends the run.
    quit: (status, thrown) => { throw thrown; },
    onBatchProgress: (rows, bytesDone, bytesTotal) =>
      postMessage({ type: 'progress', id, rows, bytesDone, bytesTotal }),
  });
  for (const [path, bytes] of Object.entries(files || {})) instance.FS.writeFile(path, bytes);
  let stopped = null;
  try {
    const returned = instance.callMain(args);
    if (exitCode === null) exitCode = returned;
  } catch (e) {
    if (e && e.name === 'ExitStatus') exitCode = e.status;
    else stopped = String(e && e.message ? e.message : e);
  }
  return { stdout: out.take(), stderr: err.take(), exitCode, stopped };
}

Promise.all([PROGRAMS.dialogue.module, PROGRAMS.batch.module]).then(
    () => postMessage({ type: 'ready' }),
    (e) => postMessage({ type: 'failed', message: String(e) }));

onmessage = async (event) => {
  const { id, program, args, stdin, files } = event.data;
  try {
    const result = await runProgram(program, args, stdin, files, id);
    postMessage({ type: 'result', id, ...result }, [result.stdout.buffer, result.stderr.buffer]);
  } catch (e) {
    postMessage({ type: 'result', id, stdout: new Uint8Array(0), stderr: new Uint8Array(0),
                  exitCode: null, stopped: String(e && e.message ? e.message : e) });
  }
};
