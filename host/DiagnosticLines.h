// DiagnosticLines.h - where the library's diagnostic lines go (build, serial set-up and download
// messages such as "Download timed out on block 3").
//
// The library calls its handler on the thread that runs the library call. A command that wants the
// lines of its own call (a build's message) collects them on its thread while the call runs; every
// other line goes to the host's default sink (the IDE's output window), or to standard output as
// the library itself would write it.
#pragma once

#include <functional>
#include <string>

namespace vtxhost {

using DiagnosticSink = std::function<void(const std::string &line)>;

// Installs the routing as the library's handler (through the binding table); safe to call again.
void InstallDiagnosticRouting();

// The sink of lines that no collector takes; an empty function restores standard output.
void SetDefaultDiagnosticSink(DiagnosticSink sink);

// While it lives, the diagnostic lines of library calls made on this thread go to `sink`.
class DiagnosticCollector {
public:
    explicit DiagnosticCollector(DiagnosticSink sink);
    ~DiagnosticCollector();
    DiagnosticCollector(const DiagnosticCollector &) = delete;
    DiagnosticCollector &operator=(const DiagnosticCollector &) = delete;

    // Hands a collected line on to where it would have gone without this collector (an outer
    // collector of the thread, else the default sink), for a collector that reads the lines
    // without taking them away.
    void passOn(const std::string &line) const;

private:
    friend struct DiagnosticRouting;
    DiagnosticSink sink_;
    DiagnosticCollector *previous_;
};

} // namespace vtxhost
