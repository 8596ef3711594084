// cmd_lsp.cpp - `vtx lsp`: a Language Server Protocol server on standard input and output.
//
// A thin translation of the script model (ScriptModel.h): each open document keeps its text and
// the model of its last version; requests become model queries, the model's errors become
// published diagnostics. Messages are handled in order on one thread; the diagnostics of changed
// documents are published once the messages that came in a burst are read, so that a fast typist's
// changes cost one analysis, not one each.
#include "LibraryFunctions.h"
#include "ScriptModel.h"
#include "command.h"
#include "lsp_document.h"
#include "message_stream.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace vtxcli {
namespace {

using nlohmann::json;
using vtxhost::ScriptModel;
using vtxhost::SymbolKind;

const char kUsage[] =
    "Usage: vtx lsp\n"
    "\n"
    "A Language Server Protocol server on standard input and output, for editors that speak it\n"
    "(VS Code, Neovim, Emacs). For each open script it publishes the errors of `vtx check` while\n"
    "the script is edited, and it answers completion, hover, signature help, go to definition,\n"
    "references, rename, the document's symbols and semantic tokens. It reads the editor's text,\n"
    "saved or not; text is synchronised whole or by incremental changes.\n";

extern const Command kLsp;

// Error codes of the protocol.
constexpr int kInvalidRequest = -32600;
// JSON-RPC's method-not-found code, thrown by request() for any method it does not dispatch.
constexpr int kMethodNotFound = -32601;
// Used when a request names a document that is not open, and for any json exception raised while
// reading a request's parameters.
constexpr int kInvalidParams = -32602;
// Returned for every request except initialize until an initialize request has been handled.
constexpr int kServerNotInitialized = -32002;
// Used by prepareRename and rename when there is no renamable name at the place or the model turns
// down the new name.
constexpr int kRequestFailed = -32803;

// The semantic token legend: the index of each type and the bit of each modifier.
const char *const kTokenTypes[] = {"keyword", "function", "variable", "parameter", "macro", "number", "string"};
// Each enumerator's value is its string's index in kTokenTypes, and semanticTokens sends that
// index as the token type, so the enum and the array must stay in the same order.
enum TokenType { kKeyword, kFunction, kVariable, kParameter, kMacro, kNumber, kString };
const char *const kTokenModifiers[] = {"declaration", "defaultLibrary"};
// Modifier i of kTokenModifiers is bit 1 << i of a token's modifier set, so declaration is 1 and
// defaultLibrary is 2.
constexpr int kDeclaration = 1, kDefaultLibrary = 2;

// A request answered with an error.
struct Refusal {
    // Thrown from any request handler; handle() catches it and sends the code and message as the
    // JSON-RPC error for the request's id.
    int code;
    std::string message;
};

// One entry per open URI in documents_; any change empties model, so the next query or publication
// analyses the whole current text again.
struct Document {
    // Converts between the client's line and UTF-16 character positions and the model's lines and
    // columns, which count from 1.
    LspDocument text;
    // The client's version number, sent with each publication of this document's diagnostics.
    int version = 0;
    std::optional<ScriptModel> model;   // of the current text; made when first needed
};

// Holds all protocol state; lsp() calls handle() for each message in arrival order and
// publishChanged() whenever no more input is waiting, all on one thread.
class Server {
public:
    // Only a reference to the stream is kept, so the stream must outlive the server, as it does in
    // lsp().
    explicit Server(MessageStream &stream) : stream_(stream) {}

    // False once the client sent "exit".
    bool handle(const json &message) {
        // A message without a method gives the empty string, which matches no method below.
        const std::string method = message.value("method", "");
        // Only messages with an id are answered; anything else is treated as a notification.
        const bool isRequest = message.contains("id");
        // Missing params become an empty object, so a handler that needs a field throws a json
        // exception, which is reported as bad parameters.
        const json params = message.contains("params") ? message["params"] : json::object();
        if (method == "exit") {
            // Exit after shutdown ends with 0 and exit without it with 1; returning false makes
            // lsp() leave its loop.
            exitCode_ = shutdown_ ? 0 : 1;
            return false;
        }
        if (!isRequest) {
            try {
                notification(method, params);
            } catch (const json::exception &) {
                // A malformed notification has no one to answer to; it is dropped.
            }
            return true;
        }
        // Copied before dispatch because every answer, result or error, must echo the same id.
        const json id = message["id"];
        try {
            // initialize is answered whenever it comes, even a second time; it is what enables the
            // notifications and the other requests.
            if (method == "initialize") {
                initialized_ = true;
                // The comma expression sends the reply and still returns true, so reading goes on.
                return reply(id, initializeResult()), true;
            }
            if (!initialized_)
                return fail(id, {kServerNotInitialized, "the server is not initialised yet"}), true;
            if (shutdown_)
                return fail(id, {kInvalidRequest, "the server is shutting down"}), true;
            // Handlers return their result or throw a Refusal; json errors from missing or
            // mistyped fields land in the second catch.
            reply(id, request(method, params));
        } catch (const Refusal &refusal) {
            fail(id, refusal);
        } catch (const json::exception &e) {
            // e.what() passes the json library's own message on to the client.
            fail(id, {kInvalidParams, std::string("bad parameters: ") + e.what()});
        }
        return true;
    }

    // Meaningful once handle() has returned false; it stays 1 if the input ends without an exit
    // message.
    int exitCode() const { return exitCode_; }

    // Publishes the diagnostics of the documents changed since the last call.
    void publishChanged() {
        // Each URI is analysed through document() and published once, however many changes it got
        // since the last call; the set keeps the URIs unique.
        for (const std::string &uri : changed_)
            publish(uri);
        changed_.clear();
    }

private:
    // Advertises the features request() dispatches; the legend lists kTokenTypes and
    // kTokenModifiers in array order, so the indexes and bits sent later match it.
    json initializeResult() const {
        json types = json::array(), modifiers = json::array();
        for (const char *t : kTokenTypes)
            types.push_back(t);
        for (const char *m : kTokenModifiers)
            modifiers.push_back(m);
        // Sync kind 2 is the protocol's incremental sync, which is why didChange handles ranged
        // edits; positions are counted in UTF-16 code units.
        return {{"capabilities",
                 {{"positionEncoding", "utf-16"},
                  {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
                  {"completionProvider", {{"resolveProvider", false}}},
                  {"hoverProvider", true},
                  {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}}},
                  {"definitionProvider", true},
                  {"referencesProvider", true},
                  {"renameProvider", {{"prepareProvider", true}}},
                  {"documentSymbolProvider", true},
                  {"semanticTokensProvider", {{"legend", {{"tokenTypes", types}, {"tokenModifiers", modifiers}}},
                                              {"full", true}}}}},
                {"serverInfo", {{"name", "vtx"}, {"version", VTX_VERSION}}}};
    }

    // ---- documents ----

    void notification(const std::string &method, const json &params) {
        // Before initialize every notification is ignored, and initialized itself needs no action.
        if (method == "initialized" || !initialized_)
            return;
        if (method == "textDocument/didOpen") {
            const json &item = params.at("textDocument");
            const std::string uri = item.at("uri").get<std::string>();
            // Opening a URI that is already stored replaces its entry; the model stays empty until
            // first needed.
            documents_[uri] = Document{LspDocument(item.at("text").get<std::string>()), item.value("version", 0),
                                       std::nullopt};
            // Marked so the editor gets the new document's diagnostics once the current burst of
            // messages is read.
            changed_.insert(uri);
        } else if (method == "textDocument/didChange") {
            const std::string uri = params.at("textDocument").at("uri").get<std::string>();
            const auto found = documents_.find(uri);
            // A change to a URI that was never opened is dropped without any answer.
            if (found == documents_.end())
                return;
            // Changes are applied in the order given, each against the text the previous one left.
            for (const json &change : params.at("contentChanges")) {
                const std::string text = change.at("text").get<std::string>();
                // A change with a range replaces that span; one without a range is the whole new
                // text.
                if (change.contains("range"))
                    found->second.text.replace(position(change["range"].at("start")), position(change["range"].at("end")),
                                               text);
                else
                    found->second.text.setText(text);
            }
            // A change message without a version keeps the previous version number.
            found->second.version = params["textDocument"].value("version", found->second.version);
            // The old model no longer matches the text; document() builds a new one on the next
            // query or publication.
            found->second.model.reset();
            changed_.insert(uri);
        } else if (method == "textDocument/didClose") {
            const std::string uri = params.at("textDocument").at("uri").get<std::string>();
            documents_.erase(uri);
            // Removed from changed_ as well, because publish() on a closed URI would throw a
            // Refusal from document() outside any handler.
            changed_.erase(uri);
            // A closed document's errors leave the editor's list with it.
            stream_.write(json{{"jsonrpc", "2.0"},
                               {"method", "textDocument/publishDiagnostics"},
                               {"params", {{"uri", uri}, {"diagnostics", json::array()}}}}
                              .dump(-1, ' ', false, json::error_handler_t::replace));
        }
    }

    // Reads an LSP position; at() and get() throw json exceptions on a missing or non-integer
    // field.
    static LspPosition position(const json &p) { return {p.at("line").get<int>(), p.at("character").get<int>()}; }

    // Finds the open document named by the params' URI and builds its model lazily, so a burst of
    // edits costs one analysis at the next query or publication.
    Document &document(const json &params) {
        const std::string uri = params.at("textDocument").at("uri").get<std::string>();
        const auto found = documents_.find(uri);
        if (found == documents_.end())
            throw Refusal{kInvalidParams, "the document " + uri + " is not open"};
        // Analysis runs here only after opening or after a change reset the model.
        if (!found->second.model)
            found->second.model = ScriptModel::analyse(found->second.text.text());
        return found->second;
    }

    // The end is worked out on the start's line as column plus length, so a range spanning several
    // model lines is not represented by its true end.
    json range(const LspDocument &text, const vtxhost::SourceRange &r) const {
        const LspPosition start = text.positionOf(r.line, r.column);
        const LspPosition end = text.positionOf(r.line, r.column + r.length);
        return {{"start", {{"line", start.line}, {"character", start.character}}},
                {"end", {{"line", end.line}, {"character", end.character}}}};
    }

    void publish(const std::string &uri) {
        // Builds the params shape document() expects from the URI alone, which also builds the
        // model if a change reset it.
        Document &doc = document(json{{"textDocument", {{"uri", uri}}}});
        json list = json::array();
        for (const vtxhost::Diagnostic &d : doc.model->diagnostics()) {
            // Every model diagnostic is sent as an error (severity 1), with its number as the
            // code.
            json item = {{"range", range(doc.text, d.range)},
                         {"severity", 1},
                         {"code", d.number},
                         {"source", "vtx"},
                         {"message", d.message}};
            list.push_back(item);
        }
        // The list replaces whatever the editor showed for this URI, so an empty list clears
        // earlier errors.
        stream_.write(json{{"jsonrpc", "2.0"},
                           {"method", "textDocument/publishDiagnostics"},
                           {"params", {{"uri", uri}, {"version", doc.version}, {"diagnostics", list}}}}
                          .dump(-1, ' ', false, json::error_handler_t::replace));
    }

    // ---- requests ----

    json request(const std::string &method, const json &params) {
        if (method == "shutdown") {
            // After shutdown handle() refuses every later request except initialize; only exit
            // then ends the loop, with code 0.
            shutdown_ = true;
            return nullptr;
        }
        if (method == "textDocument/completion")
            return completion(params);
        if (method == "textDocument/hover")
            return hover(params);
        if (method == "textDocument/signatureHelp")
            return signatureHelp(params);
        if (method == "textDocument/definition")
            return definition(params);
        if (method == "textDocument/references")
            return references(params);
        if (method == "textDocument/prepareRename")
            return prepareRename(params);
        if (method == "textDocument/rename")
            return rename(params);
        if (method == "textDocument/documentSymbol")
            return documentSymbols(params);
        if (method == "textDocument/semanticTokens/full")
            return semanticTokens(params);
        // Any method not listed above, including client responses that carry an id but no method,
        // gets this error.
        throw Refusal{kMethodNotFound, "\"" + method + "\" is not supported"};
    }

    // The model's place of the request's position.
    static void place(const Document &doc, const json &params, int &line, int &column) {
        // Converts the client's UTF-16 position into the model's line and column.
        doc.text.modelPlace(position(params.at("position")), line, column);
    }

    // The token of the text at a place (or just before it), or null.
    static const ScriptModel::Token *tokenAt(const ScriptModel &model, int line, int column) {
        const auto &tokens = model.tokens();
        // Assumes the model's tokens are sorted by start; upper_bound finds the first token
        // starting after the place, and the one before it is the candidate.
        auto after = std::upper_bound(tokens.begin(), tokens.end(), std::make_pair(line, column),
                                      [](const std::pair<int, int> &p, const ScriptModel::Token &t) {
                                          return p < std::make_pair(t.range.line, t.range.column);
                                      });
        // No token starts at or before the place.
        if (after == tokens.begin())
            return nullptr;
        const ScriptModel::Token &t = *std::prev(after);
        return t.range.line == line && column <= t.range.column + t.range.length ? &t : nullptr;
    }

    static std::string textOf(const Document &doc, const vtxhost::SourceRange &r) {
        // Model columns count from 1, hence column - 1 bytes from the line's start; the range is
        // cut out byte for byte.
        return doc.text.text().substr(doc.text.lineStart(r.line) + static_cast<std::size_t>(r.column - 1),
                                      static_cast<std::size_t>(r.length));
    }

    // The library function named at a place, or null.
    static const vtxhost::LibraryFunction *libraryFunctionAt(const Document &doc, int line, int column) {
        const ScriptModel::Token *t = tokenAt(*doc.model, line, column);
        // A name that resolves to a script symbol shadows a library function of the same name, so
        // only identifiers the model does not resolve are looked up in the library.
        if (!t || t->kind != ScriptModel::TokenKind::Identifier || doc.model->symbolAt(line, column) >= 0)
            return nullptr;
        return vtxhost::FindLibraryFunction(textOf(doc, t->range));
    }

    static const char *describe(const vtxhost::Symbol &s) {
        switch (s.kind) {
        case SymbolKind::Function: return "function";
        case SymbolKind::Global: return "global";
        case SymbolKind::Parameter: return "parameter";
        case SymbolKind::Local: return "local";
        }
        // A kind not listed in the switch gives the empty string.
        return "";
    }

    json completion(const json &params) {
        Document &doc = document(params);
        int line = 0, column = 0;
        place(doc, params, line, column);
        json items = json::array();
        // 14, 3 and 6 are the protocol's completion item kinds for keyword, function and variable.
        for (const char *keyword : {"break", "char", "else", "for", "if", "int", "return", "while"})
            items.push_back({{"label", keyword}, {"kind", 14}});
        for (const vtxhost::LibraryFunction &f : vtxhost::LibraryFunctions())
            items.push_back({{"label", f.name}, {"kind", 3}, {"detail", f.signature}, {"documentation", f.description}});
        // Keywords and library functions are offered at any place; only script symbols depend on
        // what the model sees at the place.
        for (int s : doc.model->visibleAt(line, column)) {
            const vtxhost::Symbol &symbol = doc.model->symbols()[static_cast<std::size_t>(s)];
            items.push_back({{"label", symbol.name},
                             {"kind", symbol.kind == SymbolKind::Function ? 3 : 6},
                             {"detail", symbol.declarationText}});
        }
        return {{"isIncomplete", false}, {"items", items}};
    }

    json hover(const json &params) {
        Document &doc = document(params);
        int line = 0, column = 0;
        place(doc, params, line, column);
        const int s = doc.model->symbolAt(line, column);
        std::string text;
        if (s >= 0) {
            const vtxhost::Symbol &symbol = doc.model->symbols()[static_cast<std::size_t>(s)];
            text = "```vtx\n" + symbol.declarationText + "\n```\n" + describe(symbol);
            // A non-negative function index means the symbol belongs to that function, whose name
            // is added.
            if (symbol.function >= 0)
                text += " of " + doc.model->symbols()[static_cast<std::size_t>(symbol.function)].name;
            text += ", declared at line " + std::to_string(symbol.declaration.line);
        } else if (const vtxhost::LibraryFunction *f = libraryFunctionAt(doc, line, column)) {
            text = "```vtx\n" + f->signature + "\n```\n" + vtxhost::ArgumentCountText(*f) + ", returns " + f->result +
                   "\n\n" + f->description;
        } else {
            // Null tells the client there is nothing to show at the place.
            return nullptr;
        }
        return {{"contents", {{"kind", "markdown"}, {"value", text}}}};
    }

    json signatureHelp(const json &params) {
        Document &doc = document(params);
        int line = 0, column = 0;
        place(doc, params, line, column);
        // The call whose "(" is open at the place: walk back over the tokens, counting brackets.
        const auto &tokens = doc.model->tokens();
        // lower_bound finds the first token starting at or after the place, so the walk starts
        // with the token before the place.
        auto at = std::lower_bound(tokens.begin(), tokens.end(), std::make_pair(line, column),
                                   [](const ScriptModel::Token &t, const std::pair<int, int> &p) {
                                       return std::make_pair(t.range.line, t.range.column) < p;
                                   });
        // For "f(a, g(b), " the walk meets "," (commas 1), ")" (depth 1), "(" (depth 0), ","
        // (commas 2), then "(" after f, so f's signature is shown with parameter 2 active.
        int depth = 0, commas = 0;
        while (at != tokens.begin()) {
            --at;
            if (at->kind != ScriptModel::TokenKind::Operator)
                continue;
            const std::string op = textOf(doc, at->range);
            if (op == ")" || op == "]")
                ++depth;
            else if ((op == "(" || op == "[") && depth > 0)
                --depth;
            else if (op == "," && depth == 0)
                ++commas;
            else if (op == "[" || op == "{" || op == "}" || op == ";")
                return nullptr;
            else if (op == "(" && depth == 0) {
                // A "(" not preceded by an identifier is a grouping bracket, not a call.
                if (at == tokens.begin() || std::prev(at)->kind != ScriptModel::TokenKind::Identifier)
                    return nullptr;
                return signatureOf(doc, std::prev(at)->range, commas);
            }
        }
        return nullptr;
    }

    json signatureOf(const Document &doc, const vtxhost::SourceRange &name, int active) const {
        std::string label;
        std::vector<std::string> parameters;
        std::string documentation;
        // The name's own place decides: a script function wins over a library function with the
        // same name.
        const int s = doc.model->symbolAt(name.line, name.column);
        if (s >= 0 && doc.model->symbols()[static_cast<std::size_t>(s)].kind == SymbolKind::Function) {
            const vtxhost::Symbol &f = doc.model->symbols()[static_cast<std::size_t>(s)];
            label = f.declarationText;
            for (int p : f.parameters)
                parameters.push_back(doc.model->symbols()[static_cast<std::size_t>(p)].declarationText);
        } else if (const vtxhost::LibraryFunction *f = vtxhost::FindLibraryFunction(textOf(doc, name))) {
            label = f->signature;
            documentation = f->description;
            std::string rest = f->arguments;
            // Splits the library's argument text at each ", ": "int a, char b" gives "int a" and
            // "char b", and an empty text gives no parameters.
            for (std::size_t comma; !rest.empty(); rest.erase(0, comma == std::string::npos ? rest.size() : comma + 2)) {
                comma = rest.find(", ");
                parameters.push_back(rest.substr(0, comma));
            }
        } else {
            return nullptr;
        }
        json list = json::array();
        for (const std::string &p : parameters)
            list.push_back({{"label", p}});
        json signature = {{"label", label}, {"parameters", list}};
        if (!documentation.empty())
            signature["documentation"] = documentation;
        // The active parameter is the number of commas at bracket depth 0 counted by
        // signatureHelp.
        return {{"signatures", json::array({signature})}, {"activeSignature", 0}, {"activeParameter", active}};
    }

    json location(const json &params, const Document &doc, const vtxhost::SourceRange &r) const {
        // The URI is copied from the request, so every location points into the requested
        // document.
        return {{"uri", params.at("textDocument").at("uri")}, {"range", range(doc.text, r)}};
    }

    json definition(const json &params) {
        Document &doc = document(params);
        int line = 0, column = 0;
        place(doc, params, line, column);
        const int s = doc.model->symbolAt(line, column);
        // Null tells the client there is no definition at the place.
        if (s < 0)
            return nullptr;
        return location(params, doc, doc.model->symbols()[static_cast<std::size_t>(s)].declaration);
    }

    json references(const json &params) {
        Document &doc = document(params);
        int line = 0, column = 0;
        place(doc, params, line, column);
        const int s = doc.model->symbolAt(line, column);
        json list = json::array();
        if (s < 0)
            return list;
        // When the client leaves out the context, the declaration is included.
        const bool withDeclaration = params.value("context", json::object()).value("includeDeclaration", true);
        for (const vtxhost::NameUse &use : doc.model->uses())
            if (use.symbol == s && (withDeclaration || !use.isDeclaration))
                list.push_back(location(params, doc, use.range));
        return list;
    }

    // The symbol at the request's place, or a refusal that says why there is none.
    int renamable(const Document &doc, const json &params, vtxhost::SourceRange &at) const {
        int line = 0, column = 0;
        place(doc, params, line, column);
        const int s = doc.model->symbolAt(line, column);
        if (s < 0) {
            if (libraryFunctionAt(doc, line, column))
                throw Refusal{kRequestFailed, "a library function cannot be renamed"};
            throw Refusal{kRequestFailed, "there is no name of the script here to rename"};
        }
        for (const vtxhost::NameUse &use : doc.model->uses())
            if (use.symbol == s && use.range.line == line && use.range.column <= column &&
                column <= use.range.column + use.range.length)
                at = use.range;
        return s;
    }

    json prepareRename(const json &params) {
        Document &doc = document(params);
        vtxhost::SourceRange at;
        const int s = renamable(doc, params, at);
        // The placeholder is the symbol's current name, offered to the user for editing.
        return {{"range", range(doc.text, at)}, {"placeholder", doc.model->symbols()[static_cast<std::size_t>(s)].name}};
    }

    json rename(const json &params) {
        Document &doc = document(params);
        vtxhost::SourceRange at;
        const int s = renamable(doc, params, at);
        // The model checks the new name and lists every range to change; a refusal carries its
        // reason to the client.
        const vtxhost::RenameResult result = doc.model->rename(s, params.at("newName").get<std::string>());
        if (!result.ok)
            throw Refusal{kRequestFailed, result.reason};
        json edits = json::array();
        for (const vtxhost::SourceRange &r : result.edits)
            edits.push_back({{"range", range(doc.text, r)}, {"newText", params.at("newName")}});
        // All edits are keyed by the one requested URI, since the model knows only this document.
        return {{"changes", {{params.at("textDocument").at("uri").get<std::string>(), edits}}}};
    }

    json documentSymbols(const json &params) {
        Document &doc = document(params);
        const auto &symbols = doc.model->symbols();
        // 12 and 13 are the protocol's symbol kinds for function and variable; selectionRange is
        // the name at its declaration.
        const auto entry = [&](const vtxhost::Symbol &s, const vtxhost::SourceRange &whole) {
            return json{{"name", s.name},
                        {"detail", s.declarationText},
                        {"kind", s.kind == SymbolKind::Function ? 12 : 13},
                        {"range", range(doc.text, whole)},
                        {"selectionRange", range(doc.text, s.declaration)}};
        };
        std::map<int, json> functions;   // by symbol index
        json list = json::array();
        std::vector<std::pair<int, json>> topLevel;
        // The first pass creates every function's entry, so the second pass finds the parent of
        // each parameter and local whatever their order in the list.
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const vtxhost::Symbol &s = symbols[i];
            if (s.kind == SymbolKind::Function) {
                // The whole function: from its name to the end of its body's last line.
                json item = entry(s, s.declaration);
                // A function whose scope ends on its declaration's line keeps the name's range.
                if (s.scopeLastLine > s.declaration.line)
                    item["range"]["end"] = lineEndOf(doc, s.scopeLastLine);
                item["children"] = json::array();
                functions[static_cast<int>(i)] = item;
            }
        }
        // Globals go to the top level; a parameter or local whose function has no entry is left
        // out.
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const vtxhost::Symbol &s = symbols[i];
            if (s.kind == SymbolKind::Global)
                topLevel.emplace_back(static_cast<int>(i), entry(s, s.declaration));
            else if ((s.kind == SymbolKind::Parameter || s.kind == SymbolKind::Local) && functions.count(s.function))
                functions[s.function]["children"].push_back(entry(s, s.declaration));
        }
        // Moving the finished function entries in after their children were added keeps those
        // children lists.
        for (auto &[index, item] : functions)
            topLevel.emplace_back(index, std::move(item));
        // In the order of the text.
        std::sort(topLevel.begin(), topLevel.end(), [&](const auto &a, const auto &b) {
            const auto &da = symbols[static_cast<std::size_t>(a.first)].declaration;
            const auto &db = symbols[static_cast<std::size_t>(b.first)].declaration;
            // Sorted by declaration line, then column, so the outline follows the text.
            return std::make_pair(da.line, da.column) < std::make_pair(db.line, db.column);
        });
        for (auto &[index, item] : topLevel)
            list.push_back(std::move(item));
        return list;
    }

    // Model lines count from 1 and LSP lines from 0; the character is the UTF-16 length of the
    // line's text before its line feed.
    static json lineEndOf(const Document &doc, int line) {
        const std::size_t start = doc.text.lineStart(line);
        std::size_t end = doc.text.text().find('\n', start);
        if (end == std::string::npos)
            end = doc.text.text().size();
        return {{"line", line - 1}, {"character", LspDocument::utf16Length(doc.text.text(), start, end)}};
    }

    json semanticTokens(const json &params) {
        Document &doc = document(params);
        const ScriptModel &model = *doc.model;
        const std::string &text = doc.text.text();
        json data = json::array();
        int lastLine = 0, lastCharacter = 0;
        // Tokens come in text order: the UTF-16 column is counted on from the previous token's.
        int cursorLine = 0;
        std::size_t cursorOffset = 0;
        int cursorUnits = 0;
        // Advanced alongside the tokens, which assumes uses are sorted by place; an identifier is
        // a symbol use only when a use starts exactly at it.
        auto uses = model.uses().begin();
        for (const ScriptModel::Token &t : model.tokens()) {
            while (uses != model.uses().end() && std::make_pair(uses->range.line, uses->range.column) <
                                                     std::make_pair(t.range.line, t.range.column))
                ++uses;
            int type = -1, modifiers = 0;
            switch (t.kind) {
            case ScriptModel::TokenKind::Keyword: type = kKeyword; break;
            case ScriptModel::TokenKind::Number: type = kNumber; break;
            case ScriptModel::TokenKind::String: type = kString; break;
            case ScriptModel::TokenKind::DebugMark: type = kMacro; break;
            case ScriptModel::TokenKind::Identifier:
                if (uses != model.uses().end() && uses->range.line == t.range.line && uses->range.column == t.range.column) {
                    const vtxhost::Symbol &s = model.symbols()[static_cast<std::size_t>(uses->symbol)];
                    type = s.kind == SymbolKind::Function ? kFunction
                           : s.kind == SymbolKind::Parameter ? kParameter
                                                              : kVariable;
                    if (uses->isDeclaration)
                        modifiers |= kDeclaration;
                } else if (vtxhost::FindLibraryFunction(textOf(doc, t.range))) {
                    type = kFunction;
                    modifiers |= kDefaultLibrary;
                }
                break;
            default: break;
            }
            // Byte offsets into the text; model columns count from 1.
            const std::size_t start = doc.text.lineStart(t.range.line) + static_cast<std::size_t>(t.range.column - 1);
            const std::size_t end = start + static_cast<std::size_t>(t.range.length);
            // A token over several lines (a string with line feeds) is not coloured by the server.
            if (type < 0 || text.find('\n', start) < end)
                continue;
            // On a new line the UTF-16 count restarts from the line's start.
            if (cursorLine != t.range.line) {
                cursorLine = t.range.line;
                cursorOffset = doc.text.lineStart(t.range.line);
                cursorUnits = 0;
            }
            // Only the bytes between the previous token's start and this one are counted, so a
            // long line is not rescanned for each token.
            cursorUnits += LspDocument::utf16Length(text, cursorOffset, start);
            cursorOffset = start;
            const int line = t.range.line - 1;
            const int character = cursorUnits;
            data.push_back(line - lastLine);
            data.push_back(line == lastLine ? character - lastCharacter : character);
            // The length is in UTF-16 units, not bytes, so a string with non-ASCII text gets its
            // true width.
            data.push_back(LspDocument::utf16Length(text, start, end));
            data.push_back(type);
            data.push_back(modifiers);
            lastLine = line;
            lastCharacter = character;
        }
        return {{"data", data}};
    }

    // ---- messages ----

    void reply(const json &id, const json &result) {
        // The replace handler substitutes invalid UTF-8 in names or messages instead of letting
        // dump throw.
        stream_.write(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}.dump(-1, ' ', false,
                                                                                      json::error_handler_t::replace));
    }

    void fail(const json &id, const Refusal &refusal) {
        stream_.write(json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", refusal.code}, {"message", refusal.message}}}}
                          .dump(-1, ' ', false, json::error_handler_t::replace));
    }

    MessageStream &stream_;
    std::map<std::string, Document> documents_;
    // URIs opened or changed since the last publication.
    std::set<std::string> changed_;
    bool initialized_ = false;
    bool shutdown_ = false;
    // 1 until an exit message after shutdown sets 0.
    int exitCode_ = 1;
};

int lsp(const std::vector<std::string> &args) {
    if (wants_help(args)) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    // Editors start servers with options of their own ("--stdio"): standard input and output is
    // the only transport, so that one is accepted and any other refused.
    for (const std::string &arg : args)
        if (arg != "--stdio")
            return usage_error(kLsp, "unknown argument " + arg);
    // The protocol owns standard output: whatever else would print there goes to standard error.
    std::fflush(stdout);
    // The real standard output is kept for the protocol, then descriptor 1 is pointed at standard
    // error, so stray prints cannot corrupt the framed messages.
    const int protocol = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    // Ignoring SIGPIPE makes a write to a client that has gone fail instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    MessageStream stream(STDIN_FILENO, protocol);
    Server server(stream);
    // The loop ends when read() gives no content.
    while (const std::optional<std::string> content = stream.read()) {
        // Parsing without exceptions; invalid JSON and non-object messages are skipped with no
        // answer.
        const json message = json::parse(*content, nullptr, false);
        if (!message.is_discarded() && message.is_object() && !server.handle(message))
            break;
        // Checked after every message: replies go out at once, while publication waits until no
        // input is pending.
        if (!stream.pending())
            server.publishChanged();
    }
    // Closes the saved protocol descriptor before returning the exit code from the exit message,
    // or 1.
    close(protocol);
    return server.exitCode();
}

// Defined after lsp() with the extern declaration above; being earlier in this file, it is
// initialised before registration.
const Command kLsp{"lsp", "serve the Language Server Protocol on standard input and output", kUsage, lsp};
const CommandRegistration registration(kLsp);

} // namespace
} // namespace vtxcli
