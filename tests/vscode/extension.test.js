// The editor package's extension code, activated against a stand-in for the editor's API: the
// debug adapter it names is started and must answer as `vtx dap`; the language server it starts
// is `vtx lsp` on standard input and output, restarted when the setting vtx.path changes.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const Module = require('node:module');
const path = require('node:path');

const VTX = process.env.VTX_PROGRAM || path.join(__dirname, '../../build/sanitize/tools/vtx/vtx');
const EXTENSION = path.join(__dirname, '../../editors/vscode/extension.js');

// What the extension did through the stand-in API.
const seen = { factories: {}, providers: {}, clients: [], configListeners: [], errors: [] };
const settings = { path: VTX };

class DebugAdapterExecutable {
    constructor(command, args) {
        this.command = command;
        this.args = args;
    }
}

const vscode = {
    DebugAdapterExecutable,
    workspace: {
        getConfiguration: (section) => ({ get: (key) => (section === 'vtx' ? settings[key] : undefined) }),
        onDidChangeConfiguration: (listener) => {
            seen.configListeners.push(listener);
            return { dispose() {} };
        },
    },
    debug: {
        registerDebugAdapterDescriptorFactory: (type, factory) => {
            seen.factories[type] = factory;
            return { dispose() {} };
        },
        registerDebugConfigurationProvider: (type, provider) => {
            seen.providers[type] = provider;
            return { dispose() {} };
        },
    },
    window: {
        activeTextEditor: undefined,
        showErrorMessage: (text) => {
            seen.errors.push(text);
            return Promise.resolve(undefined);
        },
    },
};

class LanguageClient {
    constructor(id, name, serverOptions, clientOptions) {
        Object.assign(this, { id, name, serverOptions, clientOptions, running: false });
        seen.clients.push(this);
    }
    async start() { this.running = true; }
    async stop() { this.running = false; }
}

const load = Module._load;
Module._load = function (request, ...rest) {
    if (request === 'vscode')
        return vscode;
    if (request === 'vscode-languageclient/node')
        return { LanguageClient };
    return load.call(this, request, ...rest);
};
const extension = require(EXTENSION);

let activated;
function activate() {
    activated ??= extension.activate({ subscriptions: [] });
    return activated;
}

// Sends one framed request to a child's stdin and resolves with the first framed message back.
function exchange(child, message) {
    return new Promise((resolve, reject) => {
        let buffer = Buffer.alloc(0);
        const timer = setTimeout(() => reject(new Error('no answer from the adapter')), 30000);
        child.stdout.on('data', (chunk) => {
            buffer = Buffer.concat([buffer, chunk]);
            const header = /Content-Length: (\d+)\r\n\r\n/.exec(buffer.toString('latin1'));
            if (!header)
                return;
            const start = header.index + header[0].length;
            const length = Number(header[1]);
            if (buffer.length >= start + length) {
                clearTimeout(timer);
                resolve(JSON.parse(buffer.subarray(start, start + length).toString('utf8')));
            }
        });
        child.on('error', reject);
        const body = JSON.stringify(message);
        child.stdin.write(`Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`);
    });
}

test('the debug type vtx starts the vtx program as a debug adapter', async () => {
    await activate();
    const descriptor = seen.factories.vtx.createDebugAdapterDescriptor({ type: 'vtx' });
    assert.ok(descriptor instanceof DebugAdapterExecutable);
    const child = spawn(descriptor.command, descriptor.args, { stdio: ['pipe', 'pipe', 'inherit'] });
    try {
        const reply = await exchange(child, {
            seq: 1, type: 'request', command: 'initialize', arguments: { adapterID: 'vtx', linesStartAt1: true },
        });
        assert.strictEqual(reply.type, 'response');
        assert.strictEqual(reply.command, 'initialize');
        assert.strictEqual(reply.success, true);
    } finally {
        child.kill();
    }
});

test('the language server is `vtx lsp` over stdio, restarted with a new vtx.path', async () => {
    await activate();
    assert.strictEqual(seen.clients.length, 1);
    const first = seen.clients[0];
    assert.ok(first.running);
    // A transport would make the client add --stdio to the arguments.
    assert.deepStrictEqual(first.serverOptions, { command: VTX, args: ['lsp'] });
    assert.ok(first.clientOptions.documentSelector.some((s) => s.language === 'vtx' && s.scheme === 'file'));

    settings.path = '/opt/vtx/bin/vtx';
    try {
        for (const listener of seen.configListeners)
            await listener({ affectsConfiguration: (key) => key === 'vtx.path' });
    } finally {
        settings.path = VTX;
    }
    assert.strictEqual(seen.clients.length, 2);
    assert.ok(!first.running);
    assert.ok(seen.clients[1].running);
    assert.deepStrictEqual(seen.clients[1].serverOptions, { command: '/opt/vtx/bin/vtx', args: ['lsp'] });

    // Other settings leave the server alone.
    for (const listener of seen.configListeners)
        await listener({ affectsConfiguration: (key) => key === 'editor.tabSize' });
    assert.strictEqual(seen.clients.length, 2);
});

test('F5 without a launch configuration debugs the script in the editor', async () => {
    await activate();
    const provider = seen.providers.vtx;
    const cases = [
        // [language of the active editor, configuration given, expected result]
        ['vtx', {}, { type: 'vtx', request: 'launch', name: 'Debug the script', program: '${file}' }],
        ['python', {}, {}],
        ['vtx', { type: 'vtx', request: 'launch', name: 'n', program: 'a.sc' },
            { type: 'vtx', request: 'launch', name: 'n', program: 'a.sc' }],
        ['vtx', { type: 'vtx', request: 'launch', name: 'n' }, undefined],
    ];
    for (const [language, given, expected] of cases) {
        vscode.window.activeTextEditor = { document: { languageId: language } };
        assert.deepStrictEqual(await provider.resolveDebugConfiguration(undefined, given), expected,
            `${language} ${JSON.stringify(given)}`);
    }
    assert.strictEqual(seen.errors.length, 1);   // the one without a program said so
});
