// `vtx lsp` driven by Microsoft's language server protocol library as the client, over stdio, as
// an editor drives it.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawn } = require('node:child_process');
const rpc = require('vscode-jsonrpc/node');
const lsp = require('vscode-languageserver-protocol');

const VTX = process.env.VTX_PROGRAM || path.join(__dirname, '../../build/sanitize/tools/vtx/vtx');
const URI = 'file:///tmp/count.sc';

// "Größe" puts two-byte characters before the names on line 2: the protocol counts UTF-16 units.
const SCRIPT = [
  'int total;',                                      // 0
  'char text[8]; /* Größe */ int limit;',            // 1
  'add(int a, int b)',                               // 2
  '{',                                               // 3
  '    int sum;',                                    // 4
  '    sum = a + b;',                                // 5
  '    return sum;',                                 // 6
  '}',                                               // 7
  'main()',                                          // 8
  '{',                                               // 9
  '    int count;',                                  // 10
  'A_(prtf("debug\\n"));',                           // 11
  '    total = add(1, limit);',                      // 12
  '    cuont = total;',                              // 13
  '    prtf("%d\\n", count);',                       // 14
  '}',                                               // 15
  ''].join('\n');

// Starts the server and a client connection; `body` gets the connection and a list of the
// diagnostics notifications received.
async function session(body) {
  const server = spawn(VTX, ['lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => server.on('exit', (code) => resolve(code)));
  const connection = rpc.createMessageConnection(new rpc.StreamMessageReader(server.stdout),
                                                 new rpc.StreamMessageWriter(server.stdin));
  const published = [];
  const waiting = [];
  connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
    published.push(params);
    for (const w of waiting.splice(0))
      w();
  });
  // The next diagnostics published after the call.
  const nextDiagnostics = () => {
    const seen = published.length;
    return new Promise((resolve) => {
      const check = () => (published.length > seen ? resolve(published[published.length - 1]) : waiting.push(check));
      check();
    });
  };
  connection.listen();
  try {
    const init = await connection.sendRequest(lsp.InitializeRequest.type,
                                              { processId: process.pid, rootUri: null, capabilities: {} });
    connection.sendNotification(lsp.InitializedNotification.type, {});
    const opened = nextDiagnostics();
    connection.sendNotification(lsp.DidOpenTextDocumentNotification.type,
                                { textDocument: { uri: URI, languageId: 'vtx', version: 1, text: SCRIPT } });
    await body({ connection, init, opened: await opened, nextDiagnostics, exited, published });
  } finally {
    connection.dispose();
    server.kill();
  }
}

const at = (line, character) => ({ textDocument: { uri: URI }, position: { line, character } });

test('a misspelt name is published with its place, and an incremental change that mends it clears it', async () => {
  await session(async ({ connection, opened, nextDiagnostics, published }) => {
    assert.strictEqual(opened.uri, URI);
    assert.strictEqual(opened.diagnostics.length, 1);
    const d = opened.diagnostics[0];
    assert.match(d.message, /error 6: .*'cuont'/);
    assert.deepStrictEqual(d.range, { start: { line: 13, character: 4 }, end: { line: 13, character: 9 } });

    const mended = nextDiagnostics();
    connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
      textDocument: { uri: URI, version: 2 },
      contentChanges: [{ range: { start: { line: 13, character: 5 }, end: { line: 13, character: 7 } }, text: 'ou' }],
    });
    const mendedNow = await mended;
    assert.deepStrictEqual(mendedNow.diagnostics, []);
    assert.strictEqual(mendedNow.version, 2);

    // A full change brings an error back.
    const broken = nextDiagnostics();
    connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
      textDocument: { uri: URI, version: 3 }, contentChanges: [{ text: 'main()\n{\n    x = 1;\n}\n' }],
    });
    const again = await broken;
    assert.strictEqual(again.diagnostics.length, 1);
    assert.match(again.diagnostics[0].message, /'x'/);

    // A burst of changes: whatever was published on the way, the last diagnostics are those of
    // the last version.
    const last = new Promise((resolve) => {
      const seen = () => { const p = published[published.length - 1]; return p && p.version === 6 ? p : null; };
      const timer = setInterval(() => { if (seen()) { clearInterval(timer); resolve(seen()); } }, 20);
    });
    for (const [version, line] of [[4, '    y = 1;'], [5, '    int z;'], [6, '    x = 2;']])
      connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
        textDocument: { uri: URI, version },
        contentChanges: [{ range: { start: { line: 2, character: 0 }, end: { line: 2, character: 10 } }, text: line }],
      });
    const final = await last;
    assert.strictEqual(final.diagnostics.length, 1);
    assert.match(final.diagnostics[0].message, /'x'/);
    assert.deepStrictEqual(final.diagnostics[0].range.start, { line: 2, character: 4 });
  });
});

test('hover, definition and references find the declarations, also after wide characters', async () => {
  await session(async ({ connection }) => {
    // "limit" on line 1 after "Größe": byte 32 of the line, UTF-16 character 30.
    const limitUse = await connection.sendRequest(lsp.DefinitionRequest.type, at(12, 23));
    assert.deepStrictEqual(limitUse.range, { start: { line: 1, character: 30 }, end: { line: 1, character: 35 } });

    const hover = await connection.sendRequest(lsp.HoverRequest.type, at(12, 14));
    assert.match(hover.contents.value, /add\(int a, int b\)/);
    const intrinsic = await connection.sendRequest(lsp.HoverRequest.type, at(14, 6));
    assert.match(intrinsic.contents.value, /prtf\(format, value, \.\.\.\)/);
    assert.strictEqual(await connection.sendRequest(lsp.HoverRequest.type, at(9, 0)), null);

    const refs = await connection.sendRequest(lsp.ReferencesRequest.type,
                                              { ...at(0, 5), context: { includeDeclaration: true } });
    assert.deepStrictEqual(refs.map((r) => [r.range.start.line, r.range.start.character]), [[0, 4], [12, 4], [13, 12]]);
    const usesOnly = await connection.sendRequest(lsp.ReferencesRequest.type,
                                                  { ...at(5, 4), context: { includeDeclaration: false } });
    assert.deepStrictEqual(usesOnly.map((r) => r.range.start.line), [5, 6]);
  });
});

test('rename gives the edits, and refuses a name that is taken or a keyword', async () => {
  await session(async ({ connection }) => {
    const prepared = await connection.sendRequest(lsp.PrepareRenameRequest.type, at(5, 5));
    assert.strictEqual(prepared.placeholder, 'sum');
    const edit = await connection.sendRequest(lsp.RenameRequest.type, { ...at(5, 5), newName: 'result' });
    assert.deepStrictEqual(edit.changes[URI].map((e) => [e.range.start.line, e.range.start.character, e.newText]),
                           [[4, 8, 'result'], [5, 4, 'result'], [6, 11, 'result']]);

    for (const [name, reason] of [['a', /already declared/], ['while', /keyword/], ['prtf', /library function/]]) {
      await assert.rejects(connection.sendRequest(lsp.RenameRequest.type, { ...at(5, 5), newName: name }),
                           (e) => e.code === lsp.LSPErrorCodes.RequestFailed && reason.test(e.message));
    }
    await assert.rejects(connection.sendRequest(lsp.PrepareRenameRequest.type, at(14, 6)), /library function/);
  });
});

test('document symbols, completion, signature help and semantic tokens', async () => {
  await session(async ({ connection, init }) => {
    const symbols = await connection.sendRequest(lsp.DocumentSymbolRequest.type, { textDocument: { uri: URI } });
    assert.deepStrictEqual(symbols.map((s) => s.name), ['total', 'text', 'limit', 'add', 'main']);
    const add = symbols[3];
    assert.strictEqual(add.kind, lsp.SymbolKind.Function);
    assert.deepStrictEqual(add.children.map((c) => c.name), ['a', 'b', 'sum']);
    assert.deepStrictEqual([add.range.start.line, add.range.end.line], [2, 7]);

    const completion = await connection.sendRequest(lsp.CompletionRequest.type, at(5, 4));
    const labels = completion.items.map((i) => i.label);
    for (const name of ['sum', 'a', 'b', 'total', 'add', 'main', 'while', 'prtf', 'scpy'])
      assert.ok(labels.includes(name), name);
    assert.ok(!labels.includes('count'), 'a local of another function');

    const help = await connection.sendRequest(lsp.SignatureHelpRequest.type, at(12, 20));
    assert.strictEqual(help.signatures[0].label, 'add(int a, int b)');
    assert.strictEqual(help.activeParameter, 1);

    const legend = init.capabilities.semanticTokensProvider.legend;
    const tokens = await connection.sendRequest(lsp.SemanticTokensRequest.type, { textDocument: { uri: URI } });
    // Decode into [line, character, length, type, modifiers...].
    const decoded = [];
    let line = 0, character = 0;
    for (let i = 0; i < tokens.data.length; i += 5) {
      line += tokens.data[i];
      character = tokens.data[i] === 0 ? character + tokens.data[i + 1] : tokens.data[i + 1];
      const mods = legend.tokenModifiers.filter((m, bit) => tokens.data[i + 4] & (1 << bit));
      decoded.push([line, character, tokens.data[i + 2], legend.tokenTypes[tokens.data[i + 3]], ...mods]);
    }
    const find = (l, c) => decoded.find((t) => t[0] === l && t[1] === c);
    assert.deepStrictEqual(find(1, 30), [1, 30, 5, 'variable', 'declaration']);   // after "Größe"
    assert.deepStrictEqual(find(2, 8), [2, 8, 1, 'parameter', 'declaration']);
    assert.deepStrictEqual(find(4, 4), [4, 4, 3, 'keyword']);
    assert.deepStrictEqual(find(11, 0), [11, 0, 3, 'macro']);
    assert.deepStrictEqual(find(11, 3), [11, 3, 4, 'function', 'defaultLibrary']);
    assert.deepStrictEqual(find(12, 12), [12, 12, 3, 'function']);
  });
});

test('exit ends the server with 0 after shutdown, with 1 without it', async () => {
  await session(async ({ connection, exited }) => {
    assert.strictEqual(await connection.sendRequest(lsp.ShutdownRequest.type), null);
    await assert.rejects(connection.sendRequest(lsp.HoverRequest.type, at(0, 5)));
    connection.sendNotification(lsp.ExitNotification.type);
    assert.strictEqual(await exited, 0);
  });
  await session(async ({ connection, exited }) => {
    connection.sendNotification(lsp.ExitNotification.type);
    assert.strictEqual(await exited, 1);
  });
});
