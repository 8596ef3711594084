// The editor package's grammar, loaded through its package.json and tokenised with the TextMate
// engine and regular expressions VS Code itself uses.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const PACKAGE = path.join(__dirname, '../../editors/vscode');
const NAMES = process.env.VTX_GRAMMAR_NAMES ||
    path.join(__dirname, '../../build/sanitize/tests/vtx_grammar_names');

const manifest = JSON.parse(fs.readFileSync(path.join(PACKAGE, 'package.json'), 'utf8'));
const contribution = manifest.contributes.grammars.find((g) => g.language === 'vtx');
const grammarPath = path.join(PACKAGE, contribution.path);
const grammarJson = JSON.parse(fs.readFileSync(grammarPath, 'utf8'));

let grammarPromise;
function grammar() {
    grammarPromise ??= (async () => {
        const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
        await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
        const registry = new textmate.Registry({
            onigLib: Promise.resolve({
                createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
                createOnigString: (text) => new oniguruma.OnigString(text),
            }),
            loadGrammar: async (scopeName) => scopeName === contribution.scopeName
                ? textmate.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath)
                : null,
        });
        return registry.loadGrammar(contribution.scopeName);
    })();
    return grammarPromise;
}

// Every token of the text: its line (from 1), text and scopes.
async function tokenise(text) {
    const g = await grammar();
    const tokens = [];
    let stack = textmate.INITIAL;
    text.split('\n').forEach((line, index) => {
        const result = g.tokenizeLine(line, stack);
        for (const t of result.tokens)
            tokens.push({ line: index + 1, text: line.slice(t.startIndex, t.endIndex), start: t.startIndex, scopes: t.scopes });
        stack = result.ruleStack;
    });
    return tokens;
}

// The scopes at the first occurrence of `needle` on `line`, or at its `offset`-th character.
function scopesAt(tokens, text, line, needle, offset = 0) {
    const column = text.split('\n')[line - 1].indexOf(needle);
    assert.ok(column >= 0, `"${needle}" is not on line ${line}`);
    const at = column + offset;
    const token = tokens.find((t) => t.line === line && t.start <= at && at < t.start + t.text.length);
    return token.scopes;
}

const SCRIPT = [
    '/* counts down',                          // 1
    '   over two lines: while int prtf 10 */', // 2
    'int n = 0x1F;',                           // 3
    'char s[20] = "say \\"hi\\" // no)";',     // 4
    'main() {',                                // 5
    '    while (n > 10) {',                    // 6
    "        n = n - 'A' + '\\x41';",          // 7
    '    }',                                   // 8
    '    A_(prtf("%d)\\n", n));',              // 9
    '    x = 12ab; y = prtfx(1) + smsc(1);',   // 10
    '    x = 4 // 2; A_(y);',                  // 11
    '    B_(f(g(1)),',                         // 12
    '       "))"); z = 1;',                    // 13
    "    c = '\\x4G';",                        // 14
    '}',                                       // 15
].join('\n');

test('each kind of token gets its scope', async () => {
    const tokens = await tokenise(SCRIPT);
    const cases = [
        // [line, needle, offset, scope the token must have, scope it must not have]
        [1, 'counts', 0, 'comment.block.vtx'],
        [2, 'while', 0, 'comment.block.vtx', 'keyword.control.vtx'],   // a comment runs over lines
        [2, '10', 0, 'comment.block.vtx', 'constant.numeric.decimal.vtx'],
        [3, 'int', 0, 'storage.type.vtx'],
        [3, '0x1F', 0, 'constant.numeric.hex.vtx'],
        [4, 'char', 0, 'storage.type.vtx'],
        [4, '20', 0, 'constant.numeric.decimal.vtx'],
        [4, '\\"hi', 0, 'constant.character.escape.vtx'],
        [4, '\\"hi', 2, 'string.quoted.double.vtx'],   // the escaped quote does not end the string
        [4, '//', 0, 'string.quoted.double.vtx', 'comment'],
        [4, ';', 0, 'punctuation.terminator.statement.vtx', 'string'],   // the string ended
        [6, 'while', 0, 'keyword.control.vtx'],
        [6, '10', 0, 'constant.numeric.decimal.vtx'],
        [7, "'A'", 1, 'string.quoted.single.vtx'],
        [7, '\\x41', 0, 'constant.character.escape.vtx'],
        [9, 'A_(', 0, 'keyword.other.debug.vtx'],
        [9, 'prtf', 0, 'support.function.intrinsic.vtx'],
        [9, 'prtf', 0, 'meta.debug-statement.vtx'],
        [9, '));', 0, 'meta.debug-statement.vtx'],   // the call's own ) is counted
        [9, '));', 1, 'keyword.other.debug.vtx'],    // the statement's ) ends it
        [9, '));', 2, 'punctuation.terminator.statement.vtx', 'meta.debug-statement.vtx'],
        [10, '12ab', 0, 'source.vtx', 'constant.numeric'],   // not a number
        [10, 'prtfx', 0, 'source.vtx', 'support.function'],
        [10, 'smsc', 0, 'support.function.module.vtx'],
        [11, '//', 0, 'keyword.operator.vtx', 'comment'],   // no line comments
        [11, 'A_(', 0, 'source.vtx', 'keyword.other.debug.vtx'],   // not at the start of its line
        [13, ')', 0, 'string.quoted.double.vtx'],   // a ) in a string does not end the statement
        [13, 'z', 0, 'source.vtx', 'meta.debug-statement.vtx'],
        [14, '\\x4G', 0, 'invalid.illegal.escape.vtx'],
    ];
    for (const [line, needle, offset, wanted, unwanted] of cases) {
        const scopes = scopesAt(tokens, SCRIPT, line, needle, offset);
        const where = `line ${line} "${needle}"+${offset}: ${scopes.join(' ')}`;
        assert.ok(scopes.includes(wanted), where);
        if (unwanted)
            assert.ok(!scopes.some((s) => s.startsWith(unwanted)), where);
    }
});

test('an unfinished character constant ends with its line', async () => {
    const text = "c = 'ab\nint x;";
    const tokens = await tokenise(text);
    assert.ok(scopesAt(tokens, text, 2, 'int').includes('storage.type.vtx'));
});

// The grammar's lists of names, from the alternation of the named rule's match.
function grammarNames(rule) {
    const m = /^\\b\((.*)\)\\b$/.exec(grammarJson.repository[rule].match);
    assert.ok(m, `rule ${rule} is not a \\b(a|b|...)\\b list`);
    return m[1].split('|').sort();
}

test("the grammar's names are the engine's", () => {
    const engine = { keyword: [], intrinsic: [], module: [] };
    for (const line of execFileSync(NAMES, { encoding: 'utf8' }).trim().split('\n')) {
        const [kind, name] = line.split(' ');
        engine[kind].push(name);
    }
    assert.ok(engine.intrinsic.includes('prtf') && engine.module.includes('smsc'));
    const sorted = (list) => [...list].sort();
    assert.deepStrictEqual(grammarNames('intrinsic'), sorted(engine.intrinsic),
        `the intrinsic rule should match \\b(${engine.intrinsic.join('|')})\\b`);
    assert.deepStrictEqual(grammarNames('module'), sorted(engine.module),
        `the module rule should match \\b(${engine.module.join('|')})\\b`);
    assert.deepStrictEqual([...grammarNames('keyword'), ...grammarNames('type')].sort(), sorted(engine.keyword));
});
