// script_runner.h - runs the module's active script with the engine in the background.
//
// The script's bytes go to a temporary file, which the engine measures, loads and interprets on a
// thread of its own; the script's output is printed on standard output and kept for the serial line
// (take_output). One script runs at a time.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace modsim {

class ScriptRunner {
public:
    ScriptRunner();
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner &) = delete;
    ScriptRunner &operator=(const ScriptRunner &) = delete;

    // Starts the script unless one runs. False when its temporary file cannot be written.
    bool start(const std::string &script);
    // Asks the running script to stop and waits (up to two seconds) until it has.
    void stop();
    bool running() const { return running_.load(); }
    // The script's output since the last call, with line feeds sent as CR LF as a module sends its
    // lines. Output beyond kOutputLimit not yet taken is dropped: a script printing in a loop while
    // nobody takes it must not grow the stand-in without end.
    std::string take_output();
    static constexpr size_t kOutputLimit = 1 << 20;

private:
    void run(std::string file);
    void join_finished();

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::mutex phaseLock_;
    bool interpreting_ = false;   // under phaseLock_: the interpreter handle below is running
    int interpreter_ = -1;
};

} // namespace modsim
