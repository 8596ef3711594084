// The debug session through the exports: where a run stops, what the host reads while it is
// stopped, and that a run under the debugger behaves as one without it.
#include "script_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace vtxtest;

namespace {

// Drives a session: sets breakpoints before the load, records every stop with the call stack, and
// answers each stop with the next queued action (continue when none is left).
class Driver {
public:
    // Script line numbers to stop at. beforeLoad installs each one with flag 1 before the load, so
    // lines that run in global initialisers can stop as well.
    std::vector<int32_t> breakpoints;
    // Answers taken front first, one per stop. A stop that finds the queue empty continues. onStop
    // runs before the pop, so an action it pushes answers that same stop.
    std::deque<int32_t> actions;
    std::function<void(Driver &, const VtxDebugEvent &)> onStop;   // looks around before answering
    std::vector<std::string> stops;   // "reason@line stack"
    // Stays -1 until beforeLoad stores the handle. stack(), variables() and evaluate() query
    // through it, and they answer only while the run is stopped.
    int16_t interpreter = -1;

    // The lambda captures this, so the Driver must outlive the run_script call that uses these
    // options.
    RunOptions options() {
        RunOptions o;
        o.beforeLoad = [this](int16_t i) {
            interpreter = i;
            // The session is opened before the breakpoints are set because VTX_DebugSetBreakpoint
            // returns 11 without a session. The Driver is passed as the hook's context.
            ASSERT_EQ(VTX_DebugBegin(i, hook, this), 0);
            for (int32_t line : breakpoints)
                ASSERT_EQ(VTX_DebugSetBreakpoint(i, line, 1), 0);
        };
        return o;
    }

    // Frame 0 is the innermost. A stop in fact(1) under fact(3) gives "fact:7 fact:9 fact:9
    // main:14", each caller showing the line of its pending call.
    std::string stack() const {
        int32_t count = 0;
        EXPECT_EQ(VTX_DebugGetFrameCount(interpreter, &count), 0);
        std::string s;
        for (int32_t k = 0; k < count; ++k) {
            VtxDebugFrame f{};
            EXPECT_EQ(VTX_DebugGetFrame(interpreter, k, &f), 0);
            s += (k ? " " : "") + std::string(f.function) + ":" + std::to_string(f.line);
        }
        return s;
    }

    // "name=value" for each variable of a frame (-1: globals); arrays as {elements}, char arrays
    // as quoted text; parameters are marked with a leading '@'.
    std::string variables(int32_t frame) const {
        int32_t count = 0;
        EXPECT_EQ(VTX_DebugGetVariableCount(interpreter, frame, &count), 0);
        std::string s;
        for (int32_t k = 0; k < count; ++k) {
            VtxDebugVariable v{};
            EXPECT_EQ(VTX_DebugGetVariable(interpreter, frame, k, &v), 0);
            // A separating space goes before every entry but the first. Parameters get the '@'
            // prefix from their kind, so "@n=1 r=0" marks n as a parameter and r as a local.
            s += (k ? " " : "") + std::string(v.kind == VTX_DEBUG_PARAMETER ? "@" : "") + v.name + "=" + shown(v);
        }
        return s;
    }

    // Scalars print their value directly. For arrays, value is an address in script memory, and
    // the elements are read back through VTX_DebugReadMemory.
    std::string shown(const VtxDebugVariable &v) const {
        if (v.arrayLength == 0)
            return std::to_string(v.value);
        // Type 1 at level 1 is read as one byte per element and shown as text. Every other array
        // is read as 4-byte elements.
        const bool bytes = v.type == 1 && v.level == 1;
        // nums[3] needs 3 * 4 = 12 bytes and name[8] needs 8 bytes.
        std::vector<uint8_t> raw(static_cast<size_t>(v.arrayLength) * (bytes ? 1 : 4));
        EXPECT_EQ(VTX_DebugReadMemory(interpreter, v.value, static_cast<int32_t>(raw.size()), raw.data()), 0);
        if (bytes)
            return "\"" + std::string(reinterpret_cast<const char *>(raw.data()), strnlen(reinterpret_cast<const char *>(raw.data()), raw.size())) + "\"";
        std::string s = "{";
        for (size_t k = 0; k < raw.size(); k += 4)
            s += (k ? "," : "") + std::to_string(static_cast<int32_t>(raw[k] | raw[k + 1] << 8 | raw[k + 2] << 16 | static_cast<uint32_t>(raw[k + 3]) << 24));
        return s + "}";
    }

    // The value, or "refused" / "error N".
    std::string evaluate(int32_t frame, const char *text, bool write = false) const {
        VtxDebugValue v{};
        // Without the write flag, assignments, increments and calls come back refused (21), as
        // WatchExpressionsReadAndRefuseWrites shows.
        const int32_t r = VTX_DebugEvaluate(interpreter, frame, text, write ? 1 : 0, &v);
        if (r == 21)
            return "refused";
        // 22 means the expression failed, and v.error holds the script error number, for example 6
        // for an unknown name.
        if (r == 22)
            return "error " + std::to_string(v.error);
        EXPECT_EQ(r, 0);
        return std::to_string(v.value);
    }

private:
    // The engine calls this at every stop with the Driver as context. Its return value is the
    // action the run resumes with.
    static int32_t hook(void *context, int32_t interpreter, const VtxDebugEvent *event) {
        Driver &d = *static_cast<Driver *>(context);
        EXPECT_EQ(interpreter, d.interpreter);
        static const char *const kReasons[] = {"?", "break", "step", "pause", "error"};
        // A stop line looks like "error@4 #20 div:4 main:9". The " #N" part appears only when the
        // event carries an error.
        d.stops.push_back(std::string(kReasons[event->reason]) + "@" + std::to_string(event->line) +
                          (event->error ? " #" + std::to_string(event->error) : "") + " " + d.stack());
        if (d.onStop)
            d.onStop(d, *event);
        if (d.actions.empty())
            return VTX_DEBUG_CONTINUE;
        const int32_t action = d.actions.front();
        d.actions.pop_front();
        return action;
    }
};

// Line numbers are the script's own: the tests name them.
const char *const kFactorial =
    "int g = 5;\n"                          // 1
    "char name[8] = \"abc\";\n"             // 2
    "int nums[3] = {1, 2, 3};\n"            // 3
    "fact(int n) {\n"                       // 4
    "    int r;\n"                          // 5
    "    if (n <= 1) {\n"                   // 6
    "        return 1;\n"                   // 7
    "    }\n"                               // 8
    "    r = n * fact(n - 1);\n"            // 9
    "    return r;\n"                       // 10
    "}\n"                                   // 11
    "main() {\n"                            // 12
    "    int x;\n"                          // 13
    "    x = fact(3);\n"                    // 14
    "    prtf(\"%d\\n\", x);\n"             // 15
    "    g = g + x;\n"                      // 16
    "    prtf(\"%d\\n\", g);\n"             // 17
    "}\n";                                  // 18

TEST(Debugger, BreakpointInRecursionShowsEveryLevelWithItsOwnLocals) {
    Driver d;
    d.breakpoints = {7};
    std::vector<std::string> seen;
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) {
        for (int32_t f = 0; f < 4; ++f)
            seen.push_back(dr.variables(f));
        seen.push_back(dr.variables(-1));
    };
    const RunResult r = run_script(kFactorial, d.options());
    EXPECT_EQ(r.interpret, 0);
    EXPECT_EQ(r.output, "6\n11\n");
    ASSERT_EQ(d.stops, std::vector<std::string>{"break@7 fact:7 fact:9 fact:9 main:14"});
    EXPECT_EQ(seen, (std::vector<std::string>{"@n=1 r=0", "@n=2 r=0", "@n=3 r=0", "x=0",
                                              "g=5 name=\"abc\" nums={1,2,3}"}));
}

// twice runs while b's initialiser is loading, so the stop happens inside DLL_SI_Load. The stack
// holds only twice, with no main beneath it.
TEST(Debugger, BreakpointInAFunctionCalledFromAGlobalInitialiser) {
    Driver d;
    d.breakpoints = {3};
    std::string globals;
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) { globals = dr.variables(-1); };
    const RunResult r = run_script("int a = 4;\n"
                                   "twice(int v) {\n"
                                   "    return v * 2;\n"
                                   "}\n"
                                   "int b = twice(a);\n"
                                   "main() { prtf(\"%d\", b); }\n",
                                   d.options());
    EXPECT_EQ(r.load, 0);
    EXPECT_EQ(r.output, "8");
    EXPECT_EQ(d.stops, std::vector<std::string>{"break@3 twice:3"});
    // b is being initialised: it exists, still 0.
    EXPECT_EQ(globals, "a=4 b=0");
}

// Each case: the breakpoint, the actions answering the stops in order, the stops expected.
struct StepCase {
    const char *name;
    int32_t breakpoint;
    // Used in order, one per stop. Stops after the list runs out continue.
    std::vector<int32_t> actions;
    std::vector<std::string> stops;
};

TEST(Debugger, StepsOverIntoAndOutOfCalls) {
    const StepCase cases[] = {
        {"over a call", 14, {VTX_DEBUG_STEP_OVER, VTX_DEBUG_STEP_OVER, VTX_DEBUG_STEP_OVER, VTX_DEBUG_STEP_OVER},
         {"break@14 main:14", "step@15 main:15", "step@16 main:16", "step@17 main:17"}},
        {"into a call, then out", 14, {VTX_DEBUG_STEP_INTO, VTX_DEBUG_STEP_INTO, VTX_DEBUG_STEP_OUT},
         {"break@14 main:14", "step@6 fact:6 main:14", "step@9 fact:9 main:14", "step@15 main:15"}},
        {"out of one level of recursion", 7, {VTX_DEBUG_STEP_OUT, VTX_DEBUG_STEP_OVER},
         {"break@7 fact:7 fact:9 fact:9 main:14", "step@10 fact:10 fact:9 main:14", "step@10 fact:10 main:14"}},
        {"over the recursive call stays in the frame", 9, {VTX_DEBUG_STEP_OVER, VTX_DEBUG_STEP_OVER},
         // The inner calls reach line 9 again: a breakpoint stops there whatever the step.
         {"break@9 fact:9 main:14", "break@9 fact:9 fact:9 main:14", "step@10 fact:10 fact:9 main:14"}},
        {"a step off the end of main ends the run", 17, {VTX_DEBUG_STEP_OVER}, {"break@17 main:17"}},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Driver per case keeps stops and queued actions from leaking between cases.
        Driver d;
        d.breakpoints = {c.breakpoint};
        d.actions.assign(c.actions.begin(), c.actions.end());
        const RunResult r = run_script(kFactorial, d.options());
        EXPECT_EQ(r.interpret, 0);
        // However the run is stepped, it finishes with the same output.
        EXPECT_EQ(r.output, "6\n11\n");
        EXPECT_EQ(d.stops, c.stops);
    }
}

TEST(Debugger, ValuesAfterEachStep) {
    Driver d;
    d.breakpoints = {14};
    d.actions = {VTX_DEBUG_STEP_OVER, VTX_DEBUG_STEP_OVER, VTX_DEBUG_STEP_OVER};
    std::vector<std::string> seen;
    // evaluate on frame 0 still finds the global g, so globals are visible from a local frame.
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) { seen.push_back(dr.variables(0) + " g=" + dr.evaluate(0, "g")); };
    run_script(kFactorial, d.options());
    EXPECT_EQ(seen, (std::vector<std::string>{"x=0 g=5", "x=6 g=5", "x=6 g=5", "x=6 g=11"}));
}

TEST(Debugger, BreakpointInsideASkippedBranchIsNotHit) {
    Driver d;
    d.breakpoints = {4, 6, 8};
    const RunResult r = run_script("main() {\n"
                                   "    int x; x = 2;\n"
                                   "    if (x > 5)\n"
                                   "        prtf(\"big\");\n"
                                   "    else if (x > 9) {\n"
                                   "        prtf(\"bigger\"); }\n"
                                   "    while (x > 5)\n"
                                   "        prtf(\"never\");\n"
                                   "    prtf(\"small\");\n"
                                   "}\n",
                                   d.options());
    EXPECT_EQ(r.output, "small");
    // gtest evaluates the streamed message only on failure, when stops is non-empty, so front() is
    // never called on an empty vector.
    EXPECT_TRUE(d.stops.empty()) << d.stops.front();
}

// At the stop in fact(1), frame 1 is fact(2) with n = 2. So n * 10 is 20, g + nums[2] is 5 + 3 =
// 8, name[1] is 'b' (98), *(nums + 1) is 2, and &n == &n is 1.
TEST(Debugger, WatchExpressionsReadAndRefuseWrites) {
    Driver d;
    d.breakpoints = {7};
    std::vector<std::string> seen;
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) {
        for (const char *text : {"n * 10", "g + nums[2]", "name[1]", "*(nums + 1)", "&n == &n", "n = 9", "g++",
                                 "fact(1)", "prtf(\"x\")", "missing + 1", "1 / (n - n)", "(n"})
            seen.push_back(dr.evaluate(1, text));
        seen.push_back(dr.evaluate(-1, "n"));   // globals only
        // Even with the write flag, a call is still refused.
        seen.push_back(dr.evaluate(1, "fact(1)", true));
        seen.push_back(dr.variables(1));        // nothing was written
    };
    const RunResult r = run_script(kFactorial, d.options());
    EXPECT_EQ(r.output, "6\n11\n");
    // Failed or refused evaluations add nothing to the run's own error list.
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(seen, (std::vector<std::string>{"20", "8", "98", "2", "1", "refused", "refused", "refused", "refused",
                                              "error 6", "error 20", "error 16", "error 6", "refused", "@n=2 r=0"}));
}

TEST(Debugger, AnEditedValueChangesTheOutput) {
    Driver d;
    d.breakpoints = {16};
    std::string edit, after;
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) {
        edit = dr.evaluate(0, "x = 100", true);
        after = dr.evaluate(0, "name[0] = 'z'", true);
    };
    const RunResult r = run_script(kFactorial + std::string("zz() { prtf(\"%s\", name); }\n"), d.options());
    EXPECT_EQ(edit, "100");
    EXPECT_EQ(after, "122");
    EXPECT_EQ(r.output, "6\n105\n");
}

TEST(Debugger, AnErrorStopsWithTheFrameThatMetIt) {
    Driver d;
    std::string locals;
    // No breakpoint is set: an error stops the run on its own, with reason error.
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) { locals = dr.variables(0); };
    const RunResult r = run_script("int d;\n"
                                   "div(int a, int b) {\n"
                                   "    int q;\n"
                                   "    q = a / b;\n"
                                   "    return q;\n"
                                   "}\n"
                                   "main() {\n"
                                   "    prtf(\"%d\\n\", div(6, 3));\n"
                                   "    prtf(\"%d\\n\", div(1, d));\n"
                                   "}\n",
                                   d.options());
    EXPECT_EQ(r.interpret, 11);
    EXPECT_EQ(r.errors, std::vector<int32_t>{20});
    EXPECT_EQ(r.output, "2\n");
    EXPECT_EQ(d.stops, std::vector<std::string>{"error@4 #20 div:4 main:9"});
    EXPECT_EQ(locals, "@a=1 @b=0 q=0");
}

const char *const kCounting = "main() {\n"
                              "    int i;\n"
                              "    for (i = 0; i < 5; i++)\n"
                              "        prtf(\"%d\", i);\n"
                              "}\n";

TEST(Debugger, StopWhileStoppedEndsTheRunAsAStopRequest) {
    Driver d;
    d.breakpoints = {4};
    d.actions = {VTX_DEBUG_CONTINUE, VTX_DEBUG_CONTINUE, VTX_DEBUG_STOP};
    const RunResult r = run_script(kCounting, d.options());
    EXPECT_EQ(r.interpret, 11);
    EXPECT_EQ(r.errors, std::vector<int32_t>{25});
    EXPECT_EQ(r.output, "01");
    EXPECT_EQ(d.stops.size(), 3u);
    // The next run on a fresh instance is not affected.
    EXPECT_EQ(output_of(kCounting), "01234");
}

// Destroying the instance from inside the hook ends the run at its first stop, before anything
// prints. Later queries on the handle return 11.
TEST(Debugger, DestroyingTheInstanceWhileStoppedEndsTheRun) {
    Driver d;
    d.breakpoints = {4};
    int32_t afterDestroy = 0;
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) {
        EXPECT_EQ(DLL_SI_DestroyInterpreter(dr.interpreter), 0);
        int32_t count = 0;
        afterDestroy = VTX_DebugGetFrameCount(dr.interpreter, &count);
    };
    const RunResult r = run_script(kCounting, d.options());
    EXPECT_EQ(afterDestroy, 11);
    EXPECT_EQ(r.interpret, 11);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(d.stops.size(), 1u);
}

// No breakpoints are set. The loop runs until a pause lands, and the queued STOP then ends the run
// with error 25, so exactly one stop is recorded.
TEST(Debugger, PauseFromAnotherThreadStopsARunningLoop) {
    Driver d;
    std::string seen;
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) { seen = dr.evaluate(0, "i > 0"); };
    d.actions = {VTX_DEBUG_STOP};
    std::atomic<bool> done{false};
    RunOptions o = d.options();
    auto begin = o.beforeLoad;
    std::thread pauser;
    // Wraps the Driver's own beforeLoad so that the session exists before the pausing thread
    // starts.
    o.beforeLoad = [&](int16_t i) {
        begin(i);
        // The thread calls VTX_DebugPause every 20 ms. It holds done by reference and the handle
        // by value, and exits once done is set.
        pauser = std::thread([&done, i] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                VTX_DebugPause(i);
            }
        });
    };
    const RunResult r = run_script("main() { int i; while (1) i++; }\n", o);
    done = true;
    pauser.join();
    EXPECT_EQ(r.errors, std::vector<int32_t>{25});
    ASSERT_EQ(d.stops.size(), 1u);
    EXPECT_EQ(d.stops[0].substr(0, 6), "pause@");
    EXPECT_EQ(seen, "1");
}

TEST(Debugger, QueriesAnswerOnlyWhileStopped) {
    int32_t count = 0;
    VtxDebugValue v{};
    uint8_t byte = 0;
    EngineTables tables;
    int16_t instance = -1;
    ASSERT_EQ(DLL_SI_CreateInterpreter(&instance, 30000, nullptr, nullptr), 0);
    EXPECT_EQ(VTX_DebugSetBreakpoint(instance, 3, 1), 11);   // no session
    ASSERT_EQ(VTX_DebugBegin(instance, [](void *, int32_t, const VtxDebugEvent *) { return 0; }, nullptr), 0);
    EXPECT_EQ(VTX_DebugGetFrameCount(instance, &count), 11);
    EXPECT_EQ(VTX_DebugEvaluate(instance, -1, "1", 0, &v), 11);
    EXPECT_EQ(VTX_DebugReadMemory(instance, 0, 1, &byte), 11);
    EXPECT_EQ(VTX_DebugSetBreakpoint(instance, 0, 1), 11);
    EXPECT_EQ(VTX_DebugSetBreakpoint(instance, INT32_MAX, 1), 11);
    EXPECT_EQ(VTX_DebugSetBreakpoint(instance, 1 << 24, 1), 0);
    EXPECT_EQ(VTX_DebugBegin(instance, nullptr, nullptr), 11);
    EXPECT_EQ(VTX_DebugEnd(instance), 0);
    EXPECT_EQ(VTX_DebugEnd(instance), 11);
}

// Global index 1 is name (g, name, nums). Reading its 8 bytes succeeds. A start address shifted
// down by 0x7FFFFFFF and a length of 0x7FFFFFFF are refused with 21, and a negative length returns
// 11.
TEST(Debugger, MemoryReadsAreCheckedLikeTheScriptsOwn) {
    Driver d;
    d.breakpoints = {16};
    std::vector<int32_t> results;
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) {
        VtxDebugVariable v{};
        ASSERT_EQ(VTX_DebugGetVariable(dr.interpreter, -1, 1, &v), 0);   // name[8]
        uint8_t buffer[16]{};
        results.push_back(VTX_DebugReadMemory(dr.interpreter, v.value, 8, buffer));
        results.push_back(VTX_DebugReadMemory(dr.interpreter, v.value - 0x7FFFFFFF, 4, buffer));
        results.push_back(VTX_DebugReadMemory(dr.interpreter, v.value, 0x7FFFFFFF, buffer));
        results.push_back(VTX_DebugReadMemory(dr.interpreter, v.value, -1, buffer));
    };
    run_script(kFactorial, d.options());
    EXPECT_EQ(results, (std::vector<int32_t>{0, 21, 21, 11}));
}

// A run under the debugger gives the same output, errors and statistics as one without it, with
// breakpoints that are never hit and when every line is stepped through.
TEST(Debugger, RunsUnderTheDebuggerMatchRunsWithout) {
    // The cases include recursion, a char array filled by scpy, a division by zero reached through
    // recursion, and a shadowed local in an inner block.
    const std::string scripts[] = {
        kFactorial,
        kCounting,
        "int t[4];\nfill(int *p, int n) { while (n > 0) { n--; p[n] = n * n; } }\n"
        "main() { int k; fill(t, 4); for (k = 0; k < 4; k++) { if (k == 2) continue2(); prtf(\"%d,\", t[k]); } }\n"
        "continue2() { char b[6]; scpy(b, \"two\"); prtf(\"%s;\", b); }\n",
        "f(int n) { if (n == 0) return 1 / n; return f(n - 1); }\nmain() { prtf(\"a\"); f(3); prtf(\"b\"); }\n",
        "main() { int x; x = 1; { int x; x = 2; prtf(\"%d\", x); } prtf(\"%d\", x); }\n",
    };
    for (const std::string &script : scripts) {
        SCOPED_TRACE(script);
        RunOptions plain;
        plain.recordStatistics = true;
        const RunResult expected = run_script(script, plain);
        for (const bool stepping : {false, true}) {
            Driver d;
            d.breakpoints = {999};
            for (int32_t line = 1; stepping && line < 10; ++line)
                d.breakpoints.push_back(line);
            if (stepping)
                d.onStop = [](Driver &dr, const VtxDebugEvent &) { dr.actions.push_back(VTX_DEBUG_STEP_INTO); };
            RunOptions o = d.options();
            o.recordStatistics = true;
            const RunResult r = run_script(script, o);
            EXPECT_EQ(r.output, expected.output);
            EXPECT_EQ(r.errors, expected.errors);
            EXPECT_EQ(r.errorLine, expected.errorLine);
            EXPECT_EQ(r.statistics, expected.statistics);
            EXPECT_EQ(r.interpret, expected.interpret);
            // Without stepping, only the error script stops, because an error stops the run even
            // with no breakpoint hit.
            EXPECT_EQ(d.stops.empty(), !stepping && expected.errors.empty());
        }
    }
}

} // namespace

namespace {

// An evaluation borrows the free space above the data area; a local array declared later is not
// cleared, so it must find that space as a run without the debugger leaves it.
TEST(Debugger, AnEvaluationLeavesNoTraceInFreeMemory) {
    // t is never initialised, so sum adds whatever the free memory holds. The test passes only if
    // that matches a plain run.
    const char *script = "sum() { int t[8]; int k; int s; for (k = 0; k < 8; k++) s = s + t[k]; return s; }\n"
                         "main() {\n"
                         "    prtf(\"%d\", sum());\n"
                         "}\n";
    Driver d;
    d.breakpoints = {3};
    std::string value;
    d.onStop = [&](Driver &dr, const VtxDebugEvent &) { value = dr.evaluate(0, "12345678 + 87654321 + 0x7F7F7F7F"); };
    const RunResult r = run_script(script, d.options());
    // 12345678 + 87654321 = 99999999, and adding 0x7F7F7F7F = 2139062143 gives 2239062142.
    // Subtracting 4294967296 leaves -2055905154.
    EXPECT_EQ(value, "-2055905154");   // wrapped to 32 bits
    EXPECT_EQ(r.output, output_of(script));
}

} // namespace
