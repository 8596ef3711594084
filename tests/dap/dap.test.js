// `vtx dap` driven by Microsoft's debug adapter test client, as an editor would drive it.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { DebugClient } = require('@vscode/debugadapter-testsupport');

const VTX = process.env.VTX_PROGRAM || path.join(__dirname, '../../build/sanitize/tools/vtx/vtx');

// The comment makes the built file's lines differ from the source's: the adapter speaks in the
// source's lines.
const FACTORIAL = [
  'int g = 5;',                     // 1
  'char name[8] = "abc";',          // 2
  '/* a comment',                   // 3
  '   over two lines */',           // 4
  'fact(int n) {',                  // 5
  '    int r;',                     // 6
  '    if (n <= 1) {',              // 7
  '        return 1;',              // 8
  '    }',                          // 9
  '    r = n * fact(n - 1);',       // 10
  '    return r;',                  // 11
  '}',                              // 12
  'main() {',                       // 13
  '    int x;',                     // 14
  '    x = fact(3);',               // 15
  '    prtf("%d\\n", x);',          // 16
  '    if (x > 100) {',             // 17
  '        prtf("big\\n");',        // 18
  '    }',                          // 19
  '    g = g + x;',                 // 20
  '    prtf("%s %d\\n", name, g);', // 21
  '}',                              // 22
  ''].join('\n');

function scriptFile(text) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vtxdap-'));
  const file = path.join(dir, 'f.sc');
  fs.writeFileSync(file, text);
  return file;
}

async function session(body) {
  const dc = new DebugClient(VTX, 'dap', 'vtx');
  dc.defaultTimeout = 30000;   // the sanitizer build is slow to start
  await dc.start();
  try {
    await body(dc);
  } finally {
    await dc.stop();
  }
}

// Launches with breakpoints at `lines` and configures; resolves once configuration is done.
async function launch(dc, program, lines) {
  const configured = dc.waitForEvent('initialized').then(() =>
    dc.setBreakpointsRequest({ source: { path: program }, breakpoints: lines.map((line) => ({ line })) })
  ).then((r) => {
    assert.deepStrictEqual(r.body.breakpoints.map((b) => b.line), lines);
    return dc.configurationDoneRequest();
  });
  await Promise.all([dc.launch({ program }), configured]);
}

async function variables(dc, ref) {
  const r = await dc.variablesRequest({ variablesReference: ref });
  return r.body.variables;
}

async function scope(dc, frameId, name) {
  const r = await dc.scopesRequest({ frameId });
  return r.body.scopes.find((s) => s.name === name).variablesReference;
}

test('a breakpoint in recursion shows every level with its own locals', () => session(async (dc) => {
  const program = scriptFile(FACTORIAL);
  await dc.hitBreakpoint({ program }, { path: program, line: 8 });
  const trace = await dc.stackTraceRequest({ threadId: 1 });
  assert.deepStrictEqual(trace.body.stackFrames.map((f) => `${f.name}:${f.line}`),
    ['fact:8', 'fact:10', 'fact:10', 'main:15']);
  const levels = [];
  for (const frame of trace.body.stackFrames) {
    const vars = await variables(dc, await scope(dc, frame.id, 'Locals'));
    levels.push(vars.map((v) => `${v.name}=${v.value}`).join(' '));
  }
  assert.deepStrictEqual(levels, ['n=1 r=0', 'n=2 r=0', 'n=3 r=0', 'x=0']);
  const globals = await variables(dc, await scope(dc, trace.body.stackFrames[0].id, 'Globals'));
  assert.deepStrictEqual(globals.map((v) => [v.name, v.value, v.type]),
    [['g', '5', 'int'], ['name', '"abc" {97, 98, 99, 0, 0, 0, 0, 0}', 'char[8]']]);
  const elements = await variables(dc, globals[1].variablesReference);
  assert.deepStrictEqual(elements.slice(0, 4).map((v) => `${v.name}=${v.value}`), ['[0]=97', '[1]=98', '[2]=99', '[3]=0']);
}));

test('step into, over and out of calls', () => session(async (dc) => {
  const program = scriptFile(FACTORIAL);
  await dc.hitBreakpoint({ program }, { path: program, line: 15 });
  await Promise.all([dc.stepInRequest({ threadId: 1 }), dc.assertStoppedLocation('step', { path: program, line: 7 })]);
  await Promise.all([dc.nextRequest({ threadId: 1 }), dc.assertStoppedLocation('step', { line: 10 })]);
  await Promise.all([dc.stepOutRequest({ threadId: 1 }), dc.assertStoppedLocation('step', { line: 16 })]);
  const output = dc.assertOutput('stdout', '6\nabc 11\n');
  await Promise.all([dc.continueRequest({ threadId: 1 }), output, dc.waitForEvent('terminated')]);
}));

test('a breakpoint inside a skipped branch is not hit, and the output arrives in order', () => session(async (dc) => {
  const program = scriptFile(FACTORIAL);
  let stops = 0;
  dc.on('stopped', () => { stops += 1; });
  const output = dc.assertOutput('stdout', '6\nabc 11\n');
  const exited = dc.waitForEvent('exited');
  await launch(dc, program, [18]);
  await Promise.all([output, dc.waitForEvent('terminated')]);
  assert.strictEqual((await exited).body.exitCode, 0);
  assert.strictEqual(stops, 0);
}));

test('watch expressions read; an edit through setVariable changes the output', () => session(async (dc) => {
  const program = scriptFile(FACTORIAL);
  const output = dc.assertOutput('stdout', '6\nabc 105\n');
  await dc.hitBreakpoint({ program }, { path: program, line: 20 });
  const watch = await dc.evaluateRequest({ expression: 'x * 2 + g', frameId: 1, context: 'watch' });
  assert.strictEqual(watch.body.result, '17');
  const text = await dc.evaluateRequest({ expression: 'name', frameId: 1, context: 'watch' });
  assert.match(text.body.result, /^0x[0-9A-F]{8} "abc"$/);
  await assert.rejects(dc.evaluateRequest({ expression: 'x = 1', frameId: 1, context: 'watch' }), /refused/);
  await assert.rejects(dc.evaluateRequest({ expression: 'nothere', frameId: 1, context: 'watch' }), /error 6/);
  const locals = await scope(dc, 1, 'Locals');
  const set = await dc.setVariableRequest({ variablesReference: locals, name: 'x', value: '100' });
  assert.strictEqual(set.body.value, '100');
  assert.strictEqual((await variables(dc, locals))[0].value, '100');
  await Promise.all([dc.continueRequest({ threadId: 1 }), output, dc.waitForEvent('terminated')]);
}));

test('an array element is edited through its parent', () => session(async (dc) => {
  const program = scriptFile(FACTORIAL);
  const output = dc.assertOutput('stdout', '6\nzbc 11\n');
  await dc.hitBreakpoint({ program }, { path: program, line: 21 });
  const globals = await variables(dc, await scope(dc, 1, 'Globals'));
  const set = await dc.setVariableRequest({ variablesReference: globals[1].variablesReference, name: '[0]', value: "'z'" });
  assert.strictEqual(set.body.value, '122');
  await Promise.all([dc.continueRequest({ threadId: 1 }), output]);
}));

test('a script error stops as an exception at the frame that met it', () => session(async (dc) => {
  const program = scriptFile('div(int a, int b) {\n    return a / b;\n}\nmain() {\n    prtf("%d\\n", div(4, 2));\n' +
                             '    prtf("%d\\n", div(1, 0));\n}\n');
  const stopped = dc.waitForEvent('stopped');
  await launch(dc, program, []);
  const event = await stopped;
  assert.strictEqual(event.body.reason, 'exception');
  assert.strictEqual(event.body.description, 'error 20: division or remainder by zero');
  const trace = await dc.stackTraceRequest({ threadId: 1 });
  assert.deepStrictEqual(trace.body.stackFrames.map((f) => `${f.name}:${f.line}`), ['div:2', 'main:6']);
  const locals = await variables(dc, await scope(dc, 1, 'Locals'));
  assert.deepStrictEqual(locals.map((v) => `${v.name}=${v.value}`), ['a=1', 'b=0']);
  const exited = dc.waitForEvent('exited');
  const error = dc.assertOutput('stderr', `${program}:2:`);
  await Promise.all([dc.continueRequest({ threadId: 1 }), error]);
  assert.strictEqual((await exited).body.exitCode, 1);
}));

test('pause stops a running loop; terminate while stopped ends the run', () => session(async (dc) => {
  const program = scriptFile('main() {\n    int i;\n    while (1)\n        i++;\n}\n');
  await launch(dc, program, []);
  const stopped = dc.waitForEvent('stopped');
  await dc.pauseRequest({ threadId: 1 });
  assert.strictEqual((await stopped).body.reason, 'pause');
  const trace = await dc.stackTraceRequest({ threadId: 1 });
  assert.match(`${trace.body.stackFrames[0].name}:${trace.body.stackFrames[0].line}`, /^main:[34]$/);
  await Promise.all([dc.terminateRequest({}), dc.waitForEvent('terminated')]);
}));

test('breakpoints set while the script runs take effect', () => session(async (dc) => {
  const program = scriptFile('main() {\n    int i;\n    while (1)\n        i++;\n}\n');
  await launch(dc, program, []);
  await Promise.all([
    dc.setBreakpointsRequest({ source: { path: program }, breakpoints: [{ line: 4 }] }),
    dc.assertStoppedLocation('breakpoint', { line: 4 }),
  ]);
}));

// Editors fill a launch configuration's unset fields with null, and write classes in either case.
test('launch takes null for what is not given and the classes in either case', () => session(async (dc) => {
  const program = scriptFile('main() {\nA_(prtf("a\\n"));\nC_(prtf("c\\n"));\n    prtf("end\\n");\n}\n');
  const output = dc.assertOutput('stdout', 'c\nend\n');
  const configured = dc.waitForEvent('initialized').then(() => dc.configurationDoneRequest());
  await Promise.all([dc.launch({ program, disable: 'a', release: null, noDebug: null }), configured]);
  await Promise.all([output, dc.waitForEvent('terminated')]);
}));

test('a launch with an unknown class is refused with the reason', () => session(async (dc) => {
  const program = scriptFile('main() {\n}\n');
  await assert.rejects(dc.launch({ program, disable: 'A,x' }), /"disable" takes the classes A, B and C/);
}));
