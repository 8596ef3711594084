// Strings.cpp - the trace hook.
#include "Strings.h"

// The category defaults to warnings and above, so the qCDebug in Trace prints only when logging
// rules enable it.
Q_LOGGING_CATEGORY(vtxTrace, "vtx.trace", QtWarningMsg)

namespace Strings {

namespace {
std::function<void(const QString &)> &sink() {
    static std::function<void(const QString &)> s;
    return s;
}
} // namespace

void Trace(const QString &text) {
    // An installed sink receives every text, whether or not the category is enabled.
    if (sink())
        sink()(text);
    qCDebug(vtxTrace).noquote() << text;
}

void SetTraceSink(std::function<void(const QString &)> s) { sink() = std::move(s); }

} // namespace Strings
