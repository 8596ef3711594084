// script_runner.cpp - runs the module's active script with the engine in the background.
#include "script_runner.h"

#include "vtx.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <unistd.h>

namespace modsim {

namespace {

// The engine's output callback carries no context: the one runner's output waits here.
std::mutex g_outputLock;
// Holds what scripts printed since the last take_output, each line feed already preceded by a
// carriage return; print_output appends on the engine's thread and take_output empties it on the
// caller's.
std::string g_output;   // under g_outputLock

// The interpreter's output callback: each piece is echoed to standard output at once, then copied
// into g_output while room is left.
void print_output(const CallbackRecord *record) {
    if (record && record->text && record->textLength > 0) {
        const size_t length = static_cast<size_t>(record->textLength);
        std::fwrite(record->text, 1, length, stdout);
        std::fflush(stdout);
        std::lock_guard<std::mutex> guard(g_outputLock);
        // The bound leaves room for the two bytes a line feed can add, so the buffer never passes
        // kOutputLimit. Once it is within two bytes of the limit (1048574 of 1048576), the rest of
        // this piece and all later pieces are dropped until take_output empties it.
        for (size_t i = 0; i < length && g_output.size() + 2 <= ScriptRunner::kOutputLimit; ++i) {
            if (record->text[i] == '\n')
                g_output += '\r';
            g_output += record->text[i];
        }
    }
}

// The error callback for both script and interpreter. Number 25 gets its own message, any other
// number is printed as is, and a null record prints nothing.
void print_error(const CallbackRecord *record) {
    if (record && record->number == 25)
        std::fprintf(stderr, "vtx-modsim: script stopped\n");
    else if (record)
        std::fprintf(stderr, "vtx-modsim: script error %d\n", record->number);
}

std::string temporary_directory() {
    const char *dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

} // namespace

ScriptRunner::ScriptRunner() { DLL_SI_InitVTX(10, 10, 10, 10, 10); }

ScriptRunner::~ScriptRunner() {
    // stop gives up after two seconds, so the join below may still wait for the script to end. The
    // engine is destroyed only after the thread has left it.
    stop();
    if (thread_.joinable())
        thread_.join();
    DLL_SI_DestroyVTX();
}

// Joins only a finished thread, so it never blocks. start needs it because assigning a new
// std::thread over a joinable one ends the program.
void ScriptRunner::join_finished() {
    if (thread_.joinable() && !running_)
        thread_.join();
}

bool ScriptRunner::start(const std::string &script) {
    join_finished();
    // A running script keeps running and the new one is ignored, yet the call returns true.
    if (running_)
        return true;
    std::string file = temporary_directory() + "/vtx-modsim-XXXXXX";
    // mkstemp fills in the X characters in place and creates the file, so the name handed to the
    // thread is unique. The thread unlinks the file when the run ends.
    int fd = mkstemp(file.data());
    if (fd < 0)
        return false;
    // A short write counts as failure, and the partial file is removed.
    bool written = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    close(fd);
    if (!written) {
        unlink(file.c_str());
        return false;
    }
    // Cleared before the thread starts, so a stop from an earlier run does not cancel this one.
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread(&ScriptRunner::run, this, file);
    return true;
}

// The engine's calling order: measure, size, load, interpret, release.
void ScriptRunner::run(std::string file) {
    int16_t script = -1, interpreter = -1;
    ScriptParameters parameters {};
    int32_t size = 0;
    // This first creation only reads the script's parameters and the memory size its interpreter
    // needs, and is then destroyed. The second creation below is the one that gets loaded.
    bool ready = DLL_SI_CreateScript(&script, print_error, 100, 1, file.c_str()) == 0;
    if (ready) {
        ready = DLL_SI_GetScriptParameters(script, &parameters) == 0 &&
                DLL_SI_GetScriptMemorySize(script, &parameters, &size) == 0;
        DLL_SI_DestroyScript(script);
    }
    if (ready)
        ready = DLL_SI_CreateScript(&script, print_error, 100, 1, file.c_str()) == 0;
    if (ready) {
        bool created = DLL_SI_CreateInterpreter(&interpreter, size, print_error, print_output) == 0;
        bool loaded = created && DLL_SI_Load(script, interpreter) == 0;
        DLL_SI_DestroyScript(script);
        if (loaded) {
            bool go;
            {
                // The stop request is checked and the interpreter published under one lock. So
                // stop either sees interpreting_ and stops this interpreter, or its request is
                // seen here and interpretation is skipped.
                std::lock_guard<std::mutex> guard(phaseLock_);
                go = !stopRequested_;
                interpreting_ = go;
                interpreter_ = interpreter;
            }
            if (go)
                DLL_SI_Interpret(interpreter);
            std::lock_guard<std::mutex> guard(phaseLock_);
            interpreting_ = false;
        }
        if (created)
            DLL_SI_DestroyInterpreter(interpreter);
    }
    unlink(file.c_str());
    // Cleared last, after the file is gone, so stop and join_finished count the run as over only
    // when nothing is left to clean up.
    running_ = false;
}

std::string ScriptRunner::take_output() {
    std::lock_guard<std::mutex> guard(g_outputLock);
    return std::exchange(g_output, {});
}

void ScriptRunner::stop() {
    using namespace std::chrono;
    stopRequested_ = true;
    // The stop request may come just before the run begins: repeat it until the script has ended.
    const auto giveUp = steady_clock::now() + seconds(2);
    while (running_ && steady_clock::now() < giveUp) {
        {
            std::lock_guard<std::mutex> guard(phaseLock_);
            if (interpreting_)
                DLL_SI_InterpretStop(interpreter_);
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    join_finished();
}

} // namespace modsim
