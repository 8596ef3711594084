// The VTX Studio extension: the language features come from `vtx lsp`, debugging from `vtx dap`.
// Both servers speak on standard input and output; the extension only starts them with the
// program the setting `vtx.path` names.
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

const LANGUAGE = 'vtx';
let client;

function vtxProgram() {
    return vscode.workspace.getConfiguration('vtx').get('path') || 'vtx';
}

// No transport is named on purpose: the client would add `--stdio` to the arguments, which
// `vtx lsp` does not take; an executable without one is spoken to over its stdin and stdout.
function serverOptions() {
    return { command: vtxProgram(), args: ['lsp'] };
}

function clientOptions() {
    return {
        documentSelector: [
            { scheme: 'file', language: LANGUAGE },
            { scheme: 'untitled', language: LANGUAGE },
        ],
    };
}

async function startClient() {
    client = new LanguageClient('vtx', 'VTX Language Server', serverOptions(), clientOptions());
    try {
        await client.start();
    } catch (error) {
        const message = error && error.message ? error.message : String(error);
        vscode.window.showErrorMessage(
            `VTX: cannot start "${vtxProgram()} lsp" (${message}). Set vtx.path to the vtx program.`);
    }
}

async function stopClient() {
    const running = client;
    client = undefined;
    if (running)
        await running.stop().catch(() => undefined);
}

const adapterFactory = {
    createDebugAdapterDescriptor() {
        return new vscode.DebugAdapterExecutable(vtxProgram(), ['dap']);
    },
};

// F5 without a launch.json: debug the script in the active editor.
const configurationProvider = {
    resolveDebugConfiguration(folder, config) {
        if (!config.type && !config.request && !config.name) {
            const editor = vscode.window.activeTextEditor;
            if (!editor || editor.document.languageId !== LANGUAGE)
                return config;
            return { type: LANGUAGE, request: 'launch', name: 'Debug the script', program: '${file}' };
        }
        if (!config.program) {
            return vscode.window.showErrorMessage('VTX: the launch configuration names no "program".')
                .then(() => undefined);
        }
        return config;
    },
};

async function activate(context) {
    context.subscriptions.push(
        vscode.debug.registerDebugAdapterDescriptorFactory(LANGUAGE, adapterFactory),
        vscode.debug.registerDebugConfigurationProvider(LANGUAGE, configurationProvider),
        vscode.workspace.onDidChangeConfiguration(async (event) => {
            if (event.affectsConfiguration('vtx.path')) {
                await stopClient();
                await startClient();
            }
        }),
        { dispose: () => { stopClient(); } });
    await startClient();
}

function deactivate() {
    return stopClient();
}

module.exports = { activate, deactivate };
