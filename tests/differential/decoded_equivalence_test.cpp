// Decoded function bodies against the token interpreter. The same scripts run straight from the
// token stream, from decoded bodies, and from decoded bodies that hand their frame back to the
// token stream at every Nth call or store; every observable must be the same: output, reported
// errors and their line, the exports' result codes, and the statistics the host reads from
// inside each output callback and after the run.
#include "engine/decoded.h"
#include "engine/engine_state.h"
#include "execution_mode.h"
#include "program_generator.h"
#include "script_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vtxtest;
using vtx::ExecutionMode;

// Runs under a debug session: one whose only breakpoint lies past the script's end, or one that
// stops at every third line and then steps in, over, out and on in turn. Every call of the hook is
// noted with the stack (each frame's function and line) and the innermost frames' variables.
enum class Session { None, Unhit, Stepping };
struct Trace {
    std::string text;
    int stops = 0;
    std::vector<int32_t> breakpoints;
};
Trace g_trace;

void note_frames(int32_t interpreter) {
    int32_t count = 0;
    VTX_DebugGetFrameCount(interpreter, &count);
    g_trace.text += " frames " + std::to_string(count) + ":";
    for (int32_t f = 0; f < count; ++f) {
        VtxDebugFrame frame{};
        VTX_DebugGetFrame(interpreter, f, &frame);
        g_trace.text += std::string(" ") + frame.function + "@" + std::to_string(frame.line);
        int32_t variables = 0;
        if (f >= 3 || VTX_DebugGetVariableCount(interpreter, f, &variables) != 0)
            continue;
        for (int32_t v = 0; v < variables; ++v) {
            VtxDebugVariable var{};
            VTX_DebugGetVariable(interpreter, f, v, &var);
            g_trace.text += std::string(" ") + var.name + "=" + std::to_string(var.value) + "/" +
                            std::to_string(var.kind) + std::to_string(var.type) + std::to_string(var.level) + "[" +
                            std::to_string(var.arrayLength) + "]";
        }
    }
}

int32_t trace_hook(void *, int32_t interpreter, const VtxDebugEvent *event) {
    g_trace.text += "\nstop " + std::to_string(event->reason) + " line " + std::to_string(event->line) + " error " +
                    std::to_string(event->error);
    note_frames(interpreter);
    // A bounded number of stops, then the run goes on without breakpoints.
    if (++g_trace.stops == 150) {
        for (int32_t line : g_trace.breakpoints)
            VTX_DebugSetBreakpoint(interpreter, line, 0);
        return VTX_DEBUG_CONTINUE;
    }
    if (g_trace.stops > 150)
        return VTX_DEBUG_CONTINUE;
    const int32_t actions[] = {VTX_DEBUG_STEP_INTO, VTX_DEBUG_STEP_INTO, VTX_DEBUG_STEP_OVER, VTX_DEBUG_STEP_OUT,
                               VTX_DEBUG_CONTINUE};
    return actions[g_trace.stops % 5];
}

RunResult run_in(ExecutionMode mode, uint32_t every, const std::string &source, RunOptions options,
                 Session session = Session::None) {
    ExecutionModeScope scope(mode, every);
    // Every run's block gets the same virtual base, so that addresses a script prints compare.
    vtx::engine().nextBase = 0;
    options.recordStatistics = true;
    g_trace = Trace{};
    if (session != Session::None) {
        const int32_t lines = static_cast<int32_t>(std::count(source.begin(), source.end(), '\n')) + 1;
        if (session == Session::Unhit)
            g_trace.breakpoints.push_back(lines + 5);
        else
            for (int32_t line = 1; line <= lines; line += 3)
                g_trace.breakpoints.push_back(line);
        options.beforeLoad = [before = options.beforeLoad](int16_t interpreter) {
            if (before)
                before(interpreter);
            ASSERT_EQ(VTX_DebugBegin(interpreter, trace_hook, nullptr), 0);
            for (int32_t line : g_trace.breakpoints)
                ASSERT_EQ(VTX_DebugSetBreakpoint(interpreter, line, 1), 0);
        };
    }
    return run_script(source, options);
}

std::string describe(const RunResult &r) {
    std::string errors;
    for (int32_t e : r.errors)
        errors += std::to_string(e) + " ";
    return "codes " + std::to_string(r.parameters) + " " + std::to_string(r.memorySize) + " " +
           std::to_string(r.createInterpreter) + " " + std::to_string(r.load) + " " + std::to_string(r.interpret) +
           "\nerrors " + errors + "line " + std::to_string(r.errorLine) + "\noutput " + r.output + "\nstatistics\n" +
           r.statistics;
}

struct Mode {
    ExecutionMode mode;
    uint32_t every;
    const char *name;
};
const Mode kModes[] = {
    {ExecutionMode::Decoded, 1, "decoded"},
    {ExecutionMode::Tiered, 1, "tiered"},
    {ExecutionMode::Handover, 1, "handover at every call and store"},
    {ExecutionMode::Handover, 2, "handover at every 2nd"},
    {ExecutionMode::Handover, 3, "handover at every 3rd"},
    {ExecutionMode::Handover, 7, "handover at every 7th"},
};

// Runs the script in every mode and expects what the token interpreter gives, which it returns.
// Under a debug session too: the same output, errors and statistics as without one, and the same
// stops, stacks and variables as the token interpreter's under the same session.
RunResult expect_alike(const std::string &source, const std::string &what, const RunOptions &options = {}) {
    const RunResult tokens = run_in(ExecutionMode::Tokens, 1, source, options);
    const std::string expected = describe(tokens);
    for (const Mode &m : kModes) {
        const RunResult r = run_in(m.mode, m.every, source, options);
        EXPECT_EQ(describe(r), expected) << what << " (" << m.name << ")\n--- script\n" << source;
    }
    for (const Session session : {Session::Unhit, Session::Stepping}) {
        const char *name = session == Session::Unhit ? "a session with a breakpoint never hit" : "stepping";
        const RunResult tokensDebugged = run_in(ExecutionMode::Tokens, 1, source, options, session);
        const std::string trace = g_trace.text;
        EXPECT_EQ(describe(tokensDebugged), expected) << what << " (tokens, " << name << ")\n--- script\n" << source;
        if (session == Session::Unhit) {
            EXPECT_EQ(trace.find("stop 1 "), std::string::npos) << what;
        }
        for (const Mode &m : kModes) {
            const RunResult r = run_in(m.mode, m.every, source, options, session);
            EXPECT_EQ(describe(r) + g_trace.text, expected + trace)
                << what << " (" << m.name << ", " << name << ")\n--- script\n" << source;
        }
    }
    return tokens;
}

uint64_t bodies_decoded() { return vtx::decoding_counts().bodies; }
uint64_t handovers() { return vtx::decoding_counts().handovers; }

// Every generated program runs in every mode (and under two debug sessions): the seeds are split
// over three tests so that each stays well inside the test run's time limit on a busy machine.
void expect_generated_alike(vtxgen::Dialect dialect, uint64_t firstSeed, uint64_t endSeed) {
    const uint64_t decodedBefore = bodies_decoded(), handoversBefore = handovers();
    const bool full = dialect == vtxgen::Dialect::Full;
    for (uint64_t seed = firstSeed; seed < endSeed; ++seed) {
        vtxgen::RandomChoices choices(seed * 7919u + (full ? 1u : 2u));
        const std::string script = vtxgen::generate(choices, dialect).script;
        // A loop that only the fuzzing builds' step budget ends would not end here.
        if (script.find("while (1)") != std::string::npos)
            continue;
        expect_alike(script, std::string(full ? "full" : "C-agreeing") + " program of seed " + std::to_string(seed));
    }
    EXPECT_GT(bodies_decoded(), decodedBefore);
    EXPECT_GT(handovers(), handoversBefore);
}

TEST(DecodedBodies, GeneratedProgramsRunAlikeInEveryMode) { expect_generated_alike(vtxgen::Dialect::Full, 0, 80); }
TEST(DecodedBodies, MoreGeneratedProgramsRunAlikeInEveryMode) { expect_generated_alike(vtxgen::Dialect::Full, 80, 160); }
TEST(DecodedBodies, GeneratedCProgramsRunAlikeInEveryMode) { expect_generated_alike(vtxgen::Dialect::AgreesWithC, 0, 60); }

// The examples and the benchmark programs (shortened), as a user writes scripts.
TEST(DecodedBodies, ExamplesAndBenchmarksRunAlike) {
    TempDir dir;
    for (const char *name : {"arrays", "base64", "chars", "checksums", "functions", "hello", "loops", "numbers",
                             "strings", "xml"}) {
        const std::string source = read_file(std::string(VTX_SOURCE_DIR) + "/examples/" + name + ".sc");
        const std::string built = dir.file(std::string(name) + ".scir");
        ASSERT_EQ(DLL_SI_CreateBuildScript(source.data(), static_cast<int32_t>(source.size()), built.c_str(), 1, 1, 1), 0);
        const RunResult r = expect_alike(read_file(built), name);
        EXPECT_EQ(r.output, read_file(std::string(VTX_SOURCE_DIR) + "/examples/" + name + ".expected")) << name;
    }
    struct Shortened {
        const char *name;
        std::vector<std::pair<const char *, const char *>> replace;
    } benches[] = {
        {"fib", {{"fib\\(29\\)", "fib(12)"}, {"514229", "144"}}},
        {"loop", {{"1000", "30"}, {"713506", "203115"}}},
        {"sieve", {{"16000", "600"}, {"40", "2"}, {"1862", "109"}}},
        {"bubble", {{"1000", "60"}, {"999", "59"}}},   // the shortened sort fails its sum check
        {"strings", {{"30000", "300"}}},
        {"output", {{"100000", "50"}}},
        {"textbuild", {{"20000", "40"}, {"566666", "1132"}}},
        {"bytes", {{"2000", "20"}, {"969082", "969405"}}},
        // These fail their checks when shortened: the error is compared too.
        {"calls", {{"2000000", "300"}}},
        {"recursion", {{"tak\\(24, 16, 8\\)", "tak(6, 4, 2)"}, {"2000", "3"}, {"150", "20"}}},
        {"matrix", {{"900", "36"}, {"30", "6"}, {"round < 40", "round < 2"}}},
        {"crc", {{"500", "2"}, {"1024", "64"}}},
        {"heap", {{"3001", "41"}, {"3000", "40"}, {"round < 30", "round < 2"}}},
    };
    for (const Shortened &b : benches) {
        std::string source = read_file(std::string(VTX_SOURCE_DIR) + "/bench/programs/" + b.name + ".sc");
        ASSERT_FALSE(source.empty()) << b.name;
        for (const auto &[from, to] : b.replace)
            source = std::regex_replace(source, std::regex(from), to);
        expect_alike(source, b.name);
    }
}

// A debug session keeps the decoded bodies: with breakpoints that are never hit no frame is handed
// to the token interpreter; a stop hands over only the frame that stops.
TEST(DecodedBodies, RunUnderADebugSessionAndHandOverOnlyToStop) {
    const std::string script = "f(int n) {\n  int a[3];\n  a[n % 3] = n;\n  return a[n % 3] + 1;\n}\n"
                               "main() {\n  int i, s;\n  s = 0;\n  for (i = 0; i < 40; i++)\n    s += f(i);\n"
                               "  prtf(\"%d\", s);\n}\n";
    uint64_t bodies = bodies_decoded(), handed = handovers();
    RunResult r = run_in(ExecutionMode::Decoded, 1, script, {}, Session::Unhit);
    EXPECT_EQ(r.output, "820");
    EXPECT_EQ(bodies_decoded(), bodies + 2);
    EXPECT_EQ(handovers(), handed);
    EXPECT_EQ(g_trace.text, "");

    // Stepping from line 1 on: every stop is a statement handed over, and f's array shows its length.
    bodies = bodies_decoded(), handed = handovers();
    r = run_in(ExecutionMode::Decoded, 1, script, {}, Session::Stepping);
    EXPECT_EQ(r.output, "820");
    EXPECT_GT(handovers(), handed);
    EXPECT_NE(g_trace.text.find(" a="), std::string::npos);
    EXPECT_NE(g_trace.text.find("/241[3]"), std::string::npos) << g_trace.text;
}

// Errors raised inside decoded bodies, with the cursor where the token interpreter has it.
TEST(DecodedBodies, RunTimeErrorsAreReportedAlike) {
    const char *scripts[] = {
        "f(int a, int b)\n{\n  return a +\n   (b /\n a);\n}\nmain()\n{\n  prtf(\"%d\", f(2, 5));\n  f(0, 1);\n}\n",
        "main()\n{\n  int i, a[4];\n  for (i = 0; i < 9; i++)\n    a[i * 100000] =\n      i;\n}\n",
        "main()\n{\n  char *p;\n  p = 5;\n  prtf(\"%d\",\n    *p);\n}\n",
        "main()\n{\n  int x;\n  char c;\n  c = 7;\n  x = 3;\n  c %=\n   x - 3;\n}\n",
        "main()\n{\n  int *p, k;\n  p = &k;\n  p = p - 100000;\n  k = *p\n    + 1;\n}\n",
        "f(int n)\n{\n  int big[50];\n  big[0] = n;\n  f(n + 1);\n}\nmain()\n{\n  f(1);\n}\n",
        "f(int a, int b, int c)\n{\n  return f(a + 1,\n b, c);\n}\nmain()\n{\n  f(1, 2, 3);\n}\n",
        "main()\n{\n  int n;\n  n = 0 - 3;\n  {\n    int a[n];\n  }\n}\n",
        "main()\n{\n  int i;\n  for (i = 0; i < 3; i++) {\n    char b[2] = {1, 2, i};\n  }\n}\n",
        "main()\n{\n  int x;\n  x = 5;\n  x++ = 3;\n}\n",   // error 7 raised from the tokens
        "g() { return 1; }\nmain()\n{\n  int x;\n  x = g() 5;\n}\n",
        // conditions comparing elements, and an if whose statement is a return
        "main()\n{\n  int i, a[4];\n  i = 1;\n  if (a[0] <\n  a[i * 100000])\n    i = 2;\n}\n",
        "main()\n{\n  int i, a[4];\n  a[1] = 5;\n  i = 1;\n  while (a[i] !=\n a[i * 99999]) i++;\n}\n",
        "f(int a, int b)\n{\n  if (a)\n    return a /\n b;\n  return 1;\n}\nmain()\n{\n  prtf(\"%d\", f(0, 0));\n  f(3, 0);\n}\n",
    };
    for (const char *s : scripts) {
        const RunResult r = expect_alike(s, s);
        EXPECT_NE(r.firstError(), 0) << s;
    }
}

// Stop requests from the output callback end the run at the same test in every mode.
TEST(DecodedBodies, StopsFromTheOutputCallbackEndAlike) {
    const std::string script =
        "int n;\nf(int k)\n{\n  int j;\n  for (j = 0; j < k; j++)\n    n += j;\n  prtf(\"f%d \", k);\n  return n;\n}\n"
        "main()\n{\n  int i, t[3];\n  for (i = 0; i < 50; i++) {\n    t[i % 3] = f(i) + i;\n    if (i % 4 == 1)\n"
        "      prtf(\"%d \", t[0]);\n    else\n      n = n - 1;\n  }\n}\n";
    for (int after = 1; after <= 12; ++after) {
        int outputs = 0;
        RunOptions options;
        options.onOutput = [&](const std::string &) {
            if (++outputs == after)
                DLL_SI_InterpretStop(0);   // the fresh tables' first instance
        };
        outputs = 0;
        const RunResult tokens = run_in(ExecutionMode::Tokens, 1, script, options);
        EXPECT_EQ(tokens.firstError(), 25);
        for (const Mode &m : kModes) {
            outputs = 0;
            EXPECT_EQ(describe(run_in(m.mode, m.every, script, options)), describe(tokens))
                << "stop after output " << after << " (" << m.name << ")";
        }
    }
}

// A call inside an operand hands over, and the token interpreter goes on with the operators that
// follow it in the same precedence loop, the enclosing loops and the assignment.
TEST(DecodedBodies, OperatorsAfterAHandedOverOperandRunAlike) {
    const char *expressions[] = {
        "k - slen(q) < 6 < x", "k << 1 - slen(q) < 6", "slen(q) - k < 6 || x", "x < k - slen(q) * 2 == 0",
        "k >> slen(q) * 1 < 3 && 4", "(k - slen(q)) < 6", "x = k - slen(q) < 6 ^ 1", "k - -slen(q) | 8 > 1",
    };
    for (const char *e : expressions) {
        const std::string script = std::string("f() {\n int x, k;\n char *q;\n x = 1;\n k = 9;\n q = \"text\";\n"
                                               " prtf(\"%d \", ") + e + ");\n return x;\n}\nmain() { prtf(\"%d\", f()); }\n";
        const RunResult r = expect_alike(script, e);
        EXPECT_EQ(r.firstError(), 0) << e;
        EXPECT_FALSE(r.output.empty()) << e;
    }
}

// A condition whose call hands over is finished by the token interpreter: any value other than 0,
// negative ones too, keeps the loop going or takes the if.
TEST(DecodedBodies, ConditionsFinishedAfterAHandoverTakeEveryNonzeroValueAsTrue) {
    const char *const kSign = "sign(int i) { if (i < 3) return -1 - i; return 0; }\n";
    struct Case {
        const char *body;
        const char *output;
    } cases[] = {
        {"main() { int i; for (i = 0; sign(i); i++) prtf(\"%d\", i); }\n", "012"},
        {"main() { int i; i = 0; while (sign(i)) { prtf(\"%d\", i); i++; } }\n", "012"},
        {"main() { if (sign(1)) prtf(\"taken\"); else prtf(\"not taken\"); }\n", "taken"},
    };
    const uint64_t handoversBefore = handovers();
    for (const Case &c : cases) {
        const RunResult r = expect_alike(std::string(kSign) + c.body, c.body);
        EXPECT_EQ(r.output, c.output) << c.body;
        EXPECT_EQ(r.firstError(), 0) << c.body;
    }
    EXPECT_GT(handovers(), handoversBefore);
}

// Names of nested blocks: an inner local hides an outer one and the outer one is seen again after
// the block; a name declared twice in one block, or twice as a parameter, is an error.
TEST(DecodedBodies, LocalsOfNestedBlocksRunAlike) {
    struct Case {
        const char *script;
        const char *output;
        int error;
    } cases[] = {
        {"f(int a) {\n int x;\n x = a;\n {\n  char x;\n  x = 300;\n  { int a; a = x; prtf(\"%d \", a); }\n"
         "  prtf(\"%d \", a);\n }\n { int y, x; x = 7; y = x; prtf(\"%d \", y); }\n return x;\n}\n"
         "main() { prtf(\"%d\", f(5)); }\n",
         "44 5 7 5", 0},
        {"main() {\n int i, s;\n s = 0;\n for (i = 0; i < 3; i++) { int t; t = i * 2; { int t; t = 1; s += t; } s += t; }\n"
         " prtf(\"%d\", s);\n}\n",
         "9", 0},
        {"main() {\n int x;\n { int y, x, y; }\n}\n", "", 3},
        {"f(int a, int a) { return a; }\nmain() { prtf(\"%d\", f(1, 2)); }\n", "", 3},
    };
    for (const Case &c : cases) {
        const uint64_t before = bodies_decoded();
        const RunResult r = expect_alike(c.script, c.script);
        EXPECT_EQ(r.output, c.output) << c.script;
        EXPECT_EQ(r.firstError(), c.error) << c.script;
        if (c.error == 0) {
            EXPECT_GT(bodies_decoded(), before) << c.script;
        }
    }
}

// A prelude that finds a byte sequence in the token area: the pattern is built in a data array
// from constants, so that it does not stand in the token stream itself.
const char *const kFind =
    "char *start = \"S\";\nchar pat[8];\n"
    "find() { char *p; int i; p = start; while (1) { i = 0; while (pat[i] != 0 && p[i] == pat[i]) i++;\n"
    "  if (pat[i] == 0) return p; p++; } }\n";

// Scripts that write into their own token stream and symbol records while they run.
TEST(DecodedBodies, ScriptsThatRewriteThemselvesRunAlike) {
    struct Case {
        const char *what;
        const char *body;
        const char *output;   // what the token interpreter prints
        int error;
    } cases[] = {
        {"a running loop's bound (the constant 1365) is raised to 1366",
         "main() {\n int i; char *p;\n pat[0] = 67; pat[1] = 53; pat[2] = 53; pat[3] = 53; pat[4] = 0;\n"
         " p = find();\n for (i = 1360; i < 1365; i++) {\n  prtf(\"%d\", i - 1360);\n  if (i == 1362) p[3] = 54;\n }\n}\n",
         "012345", 0},
        {"a called function's return constant is changed between calls",
         "f() { return 4369; }\nmain() {\n char *p;\n pat[0] = 67; pat[1] = 49; pat[2] = 49; pat[3] = 49; pat[4] = 49;\n"
         " p = find();\n prtf(\"%d \", f());\n p[4] = 50;\n prtf(\"%d\", f());\n}\n",
         "4369 4370", 0},
        {"a callee changes the constant its caller adds after the call",
         "f(char *p) { p[4] = 50; return 1; }\nmain() {\n int r; char *p;\n"
         " pat[0] = 67; pat[1] = 49; pat[2] = 49; pat[3] = 49; pat[4] = 49; pat[5] = 0;\n p = find();\n"
         " r = f(p) + 4369;\n prtf(\"%d\", r);\n}\n",
         "4371", 0},
        {"a callee changes the constant its caller returns after the call, in a called body",
         "f(char *p) { p[4] = 50; return 1; }\ng(char *p) { return f(p) + 4369; }\nmain() {\n char *p;\n"
         " pat[0] = 67; pat[1] = 49; pat[2] = 49; pat[3] = 49; pat[4] = 49; pat[5] = 0;\n p = find();\n"
         " prtf(\"%d\", g(p));\n}\n",
         "4371", 0},
        {"a store inside an expression changes the operator that follows it ('+' at offset 21 to '-')",
         "main() {\n int r; char *p;\n pat[0] = 73; pat[1] = 119; pat[2] = 113; pat[3] = 0;\n p = find();\n"
         " r = wq + (p[21] = 45) + 1;\n prtf(\"%d\", r);\n}\nint wq = 10;\n",
         "54", 0},
        {"a global is renamed by a callee while the caller uses it",
         "int gq;\nrename(char *p) { p[1] = 104; }\nmain() {\n"
         " pat[0] = 73; pat[1] = 103; pat[2] = 113; pat[3] = 0;\n gq = 1;\n rename(find());\n prtf(\"%d\", gq);\n}\n",
         "", 6},
        {"a global's name is pointed at a text in the data area, which is then changed",
         "int gq = 5;\nchar nm[4];\nshow() { prtf(\"%d \", gq); }\nmain() {\n int *p;\n p = &gq;\n"
         " nm[0] = 103; nm[1] = 113; nm[2] = 0;\n p[-1] = nm;\n show();\n nm[0] = 104;\n show();\n}\n",
         "5 ", 6},
        {"a local becomes a char through a pointer into its record",
         "main() {\n int x, *p;\n p = &x;\n x = 300;\n prtf(\"%d \", x);\n p[1] = 1;\n x = 300;\n prtf(\"%d\", x);\n}\n",
         "300 44", 0},
        {"a function's record is pointed at another function",
         "one() { return 1; }\ntwo() { return 2; }\nmain() {\n int *p, i;\n p = &one;\n"
         " for (i = 0; i < 4; i++) {\n  prtf(\"%d\", one());\n  if (i == 1) *p = two;\n }\n}\n",
         "1122", 0},
        {"scpy writes a break keyword over the statement that follows",
         "main() {\n char *p;\n pat[0] = 73; pat[1] = 119; pat[2] = 113; pat[3] = 0;\n p = find();\n"
         " scpy(p, \"b\");\n wq = 1;\n prtf(\"never\");\n}\nint wq;\n",
         "", 16},
        {"a string literal inside the loop is rewritten (only data changes)",
         "main() {\n int i; char *s;\n for (i = 0; i < 4; i++) {\n  s = \"a-\";\n  prtf(\"%s\", s);\n  s[0] = s[0] + 1;\n }\n}\n",
         "a-b-c-d-", 0},
        {"a brace inside a skipped block's string changes the bracket skip",
         "main() {\n int i; char *s;\n for (i = 0; i < 2; i++) {\n  { s = \"x\"; if (i == 1) *s = '}'; }\n"
         "  prtf(\"%d\", i);\n }\n}\n",
         "0", 18},
        {"an intrinsic call inside an initialiser hands over in the middle of a declaration",
         "main() {\n char t[8];\n int i;\n for (i = 0; i < 3; i++) {\n  int a = slen(\"ab\"), b[2] = {scpy(t, \"q\"), i}, c = b[1];\n"
         "  prtf(\"%d%d%d \", a, b[1], c);\n }\n}\n",
         "200 211 222 ", 0},
    };
    const uint64_t handoversBefore = handovers();
    for (const Case &c : cases) {
        const RunResult r = expect_alike(std::string(kFind) + c.body, c.what);
        EXPECT_EQ(r.output, c.output) << c.what;
        EXPECT_EQ(r.firstError(), c.error) << c.what;
    }
    EXPECT_GT(handovers(), handoversBefore);
}

// Two globals swap their name fields at every turn of a loop, so that every name search follows a
// write into the symbol records: the searches must find the swapped records on every path, without
// building the name index anew for each of them.
TEST(DecodedBodies, SearchesBetweenRecordWritesRunAlike) {
    constexpr int kTurns = 60;
    const std::string script = "int ga = 1, gb = 2;\nmain() {\n int i, t, *pa, *pb;\n pa = &ga;\n pb = &gb;\n"
                               " for (i = 0; i < " + std::to_string(kTurns) + "; i++) {\n"
                               "  t = pa[-1];\n  pa[-1] = pb[-1];\n  pb[-1] = t;\n  prtf(\"%d%d \", ga, gb);\n"
                               "  ga = ga + 10;\n }\n prtf(\"%d %d\", ga, gb);\n}\n";
    const uint64_t before = vtx::decoding_counts().indexBuilds;
    const RunResult r = expect_alike(script, "names swapped at every turn");
    // The records swap names: "ga" means the record that started as gb's, then gb's again, and so on.
    std::string expected;
    int a = 1, b = 2;
    for (int i = 0; i < kTurns; ++i) {
        std::swap(a, b);
        expected += std::to_string(a) + std::to_string(b) + " ";
        a += 10;
    }
    expected += std::to_string(a) + " " + std::to_string(b);
    EXPECT_EQ(r.output, expected);
    EXPECT_EQ(r.firstError(), 0);
    // Six runs, each writing the records 3 * kTurns times.
    EXPECT_LT(vtx::decoding_counts().indexBuilds - before, uint64_t{6 * kTurns});
}

// A callback that creates another instance takes the memory range away from the running script.
TEST(DecodedBodies, LosingTheMemoryRangeEndsTheRunAlike) {
    const std::string script = "f(int k) { int j; j = k * 2; prtf(\"%d\", j); return j + 1; }\n"
                               "main() {\n int i, s;\n for (i = 0; i < 5; i++)\n  s = s + f(i);\n}\n";
    for (int after = 1; after <= 3; ++after) {
        int outputs = 0;
        int16_t other = -1;
        RunOptions options;
        options.onOutput = [&](const std::string &) {
            if (++outputs == after)
                DLL_SI_CreateInterpreter(&other, 100, nullptr, nullptr);
        };
        const RunResult tokens = run_in(ExecutionMode::Tokens, 1, script, options);
        EXPECT_EQ(tokens.firstError(), 21);
        for (const Mode &m : kModes) {
            outputs = 0;
            EXPECT_EQ(describe(run_in(m.mode, m.every, script, options)), describe(tokens)) << m.name;
        }
    }
}

} // namespace

namespace {

// Skip mode takes every value as 1, so a skipped division never fails: such bodies are decoded.
TEST(DecodedBodies, SkippedDivisionsByZeroAreDecoded) {
    const char *statements[] = {
        "if (0) x = 10 / 0;",
        "if (x == 0) ; else x = 1 % (x - x);",
        "for (; x; ) x = a[x / 0];",
    };
    for (const char *s : statements) {
        const std::string script = std::string("f() {\n int x, a[2];\n x = 0;\n ") + s +
                                   "\n return x + 5;\n}\nmain() { prtf(\"%d\", f()); }\n";
        const RunResult r = expect_alike(script, s);
        EXPECT_EQ(r.output, "5") << s;
        const uint64_t before = bodies_decoded();
        run_in(ExecutionMode::Decoded, 1, script, {});
        EXPECT_EQ(bodies_decoded(), before + 2) << s;   // f and main
    }
}

// The tiered mode decodes a body at its second call, or at its first when it holds a loop: a body
// that runs once costs neither decoding time nor decoded memory.
TEST(DecodedBodies, TieredBodiesWaitForASecondCallUnlessTheyLoop) {
    const struct {
        const char *script;
        uint64_t decoded;
        const char *output;
    } cases[] = {
        {"f() { prtf(\"a\"); }\nmain() { f(); }\n", 0, "a"},
        {"f() { prtf(\"a\"); }\nmain() { f(); f(); f(); }\n", 1, "aaa"},
        {"f() { int i; i = 0; while (i < 2) i++; prtf(\"%d\", i); }\nmain() { f(); }\n", 1, "2"},
        {"main() { int i; for (i = 0; i < 3; i++) { } prtf(\"%d\", i); }\n", 1, "3"},
        // Words and braces inside strings are no loop and no block.
        {"f() { prtf(\"{ while for }\"); }\nmain() { f(); }\n", 0, "{ while for }"},
        // A loop in a later function is not this body's.
        {"f() { prtf(\"f\"); }\ng() { while (0) ; }\nmain() { f(); g(); }\n", 1, "f"},
        {"fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\nmain() { prtf(\"%d\", fib(10)); }\n", 1,
         "55"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(expect_alike(c.script, c.script).output, c.output) << c.script;
        const uint64_t before = bodies_decoded();
        EXPECT_EQ(run_in(ExecutionMode::Tiered, 1, c.script, {}).output, c.output) << c.script;
        EXPECT_EQ(bodies_decoded() - before, c.decoded) << c.script;
    }
}

} // namespace

namespace {

// Expression statements that change a variable by a constant or a local are folded into their
// statement: every target (int and char, local and global, pointers), every operator folded, and
// the shapes left as they were next to them.
TEST(DecodedBodies, FoldedUpdatesRunAlike) {
    const char *statements[] = {
        "i = 7;", "i = j;", "i += 3;", "i -= j;", "i *= -3;", "i *= j;", "i++;", "--i;", "(i)++;", "(i += 2);",
        "c = 300;", "c = j;", "c += 250;", "c -= j;", "c *= 99;", "c++;", "c--;", "--c;",
        "g = 70000;", "g += j;", "g -= 5;", "g *= g;", "g++;", "gc = 511;", "gc += 200;", "gc--;",
        "p++;", "p += 1;", "--p;", "cp++;", "cp -= j;", "pp++;",
        // not folded: a char operand, a division, a store through an address
        "i = c;", "i /= 2;", "i %= 5;", "*p = 9;", "a[1] += 2;",
    };
    const uint64_t before = bodies_decoded();
    for (const char *s : statements) {
        const std::string script = std::string("int g = 5;\nchar gc = 250;\n"
                                               "f(int j) {\n int i, a[3], *p, **pp, *whole, *gwhole;\n char c, *cp;\n"
                                               " i = 11;\n c = 200;\n p = a + 1;\n cp = &c;\n pp = &p;\n a[1] = 4;\n"
                                               " whole = &c;\n gwhole = &gc;\n"
                                               " ") + s + " " + s + "\n"
                                   // A char's store leaves the other bytes of its record's value field.
                                   " prtf(\"%d %d %d %d %d %d %d %d %d %d\", i, c, g, gc, p - a, cp - &c, pp - &p, a[1],"
                                   " *whole, *gwhole);\n"
                                   " return i;\n}\nmain() { prtf(\" %d\", f(6)); }\n";
        const RunResult r = expect_alike(script, s);
        EXPECT_EQ(r.firstError(), 0) << s;
        EXPECT_FALSE(r.output.empty()) << s;
    }
    EXPECT_GT(bodies_decoded(), before);
}

} // namespace
