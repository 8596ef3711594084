// DiagnosticLines.cpp - routing of the library's diagnostic lines.
#include "DiagnosticLines.h"

#include "LibraryBinding.h"

#include <cstdio>
#include <mutex>

namespace vtxhost {

namespace {

// This is the innermost collector of the thread. Collectors chain through previous_ like a stack,
// so they must end in reverse order of creation and on the thread that made them.
thread_local DiagnosticCollector *t_collector = nullptr;
std::mutex g_sinkLock;
DiagnosticSink g_defaultSink;

} // namespace

// The collector of the calling thread, reached from the handler below.
struct DiagnosticRouting {
    // A line goes only to the innermost collector, unless that collector passes it on; null lines
    // are dropped.
    static void handler(const char *line) {
        if (!line)
            return;
        const std::string text(line);
        if (t_collector)
            t_collector->sink_(text);
        else
            deliverDefault(text);
    }
    // The sink runs under the lock, so SetDefaultDiagnosticSink cannot swap it mid-call; a sink
    // must not call it. Without a sink, lines go to stdout, flushed each time.
    static void deliverDefault(const std::string &text) {
        std::lock_guard<std::mutex> lock(g_sinkLock);
        if (g_defaultSink) {
            g_defaultSink(text);
        } else {
            std::fputs(text.c_str(), stdout);
            std::fflush(stdout);
        }
    }
};

void InstallDiagnosticRouting() {
    // Does nothing when the binding has no VTX_SetDiagnosticHandler entry.
    if (const auto install = Library().VTX_SetDiagnosticHandler)
        install(&DiagnosticRouting::handler);
}

void SetDefaultDiagnosticSink(DiagnosticSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkLock);
    g_defaultSink = std::move(sink);
}

DiagnosticCollector::DiagnosticCollector(DiagnosticSink sink) : sink_(std::move(sink)), previous_(t_collector) {
    t_collector = this;
}

DiagnosticCollector::~DiagnosticCollector() { t_collector = previous_; }

void DiagnosticCollector::passOn(const std::string &line) const {
    if (previous_)
        previous_->sink_(line);
    else
        DiagnosticRouting::deliverDefault(line);
}

} // namespace vtxhost
