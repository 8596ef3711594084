// IntrinsicHelp.cpp - the host's table of intrinsic and module functions in Qt's types.
#include "IntrinsicHelp.h"

#include "LibraryFunctions.h"

#include <QHash>

namespace IntrinsicHelp {

namespace {

// fromStdString reads the bytes as UTF-8.
QString text(const std::string &s) { return QString::fromStdString(s); }

// Copies each field of a library function into Qt types, and keeps the argument notes in their
// order.
IntrinsicEntry entryOf(const vtxhost::LibraryFunction &function) {
    IntrinsicEntry entry;
    entry.name = text(function.name);
    entry.minArgs = function.minArgs;
    entry.maxArgs = function.maxArgs;
    entry.arguments = text(function.arguments);
    entry.result = text(function.result);
    entry.description = text(function.description);
    entry.moduleOnly = function.moduleOnly;
    entry.family = text(function.family);
    for (const std::string &note : function.argumentNotes)
        entry.argumentNotes.append(text(note));
    entry.failure = text(function.failure);
    entry.notes = text(function.notes);
    entry.example = text(function.example);
    entry.exampleOutput = text(function.exampleOutput);
    return entry;
}

// Keeps the host table's order, which the help pages use for their rows and families.
QList<IntrinsicEntry> makeTable() {
    QList<IntrinsicEntry> table;
    for (const vtxhost::LibraryFunction &function : vtxhost::LibraryFunctions())
        table.append(entryOf(function));
    return table;
}

} // namespace

const QList<IntrinsicEntry> &All() {
    // Built on the first call; later calls return the same list, so the pointers that Find gives
    // remain valid.
    static const QList<IntrinsicEntry> table = makeTable();
    return table;
}

const IntrinsicEntry *Find(const QString &name) {
    // A map from each name to its position, built on the first call. When names repeat, the later
    // entry replaces the earlier one.
    static const QHash<QString, qsizetype> index = [] {
        QHash<QString, qsizetype> byName;
        for (qsizetype i = 0; i < All().size(); ++i)
            byName.insert(All().at(i).name, i);
        return byName;
    }();
    const auto it = index.constFind(name);
    return it == index.cend() ? nullptr : &All().at(*it);
}

QString CallForm(const IntrinsicEntry &entry) {
    // A negative minArgs means the argument count is unknown, and the call form shows "(...)".
    if (entry.minArgs < 0)
        return entry.name + QStringLiteral("(...)");
    return entry.name + QLatin1Char('(') + entry.arguments + QLatin1Char(')');
}

QString ArgumentCount(const IntrinsicEntry &entry) {
    if (entry.minArgs < 0)
        return QStringLiteral("argument count not known");
    if (entry.maxArgs == 0)
        return QStringLiteral("no arguments");
    // Example: 1 and 255 give "1 to 255 arguments", 2 and 2 give "2 arguments", and a maxArgs of 1
    // takes the singular.
    const QString unit = entry.maxArgs == 1 ? QStringLiteral("argument") : QStringLiteral("arguments");
    if (entry.minArgs == entry.maxArgs)
        return QStringLiteral("%1 %2").arg(entry.maxArgs).arg(unit);
    return QStringLiteral("%1 to %2 %3").arg(entry.minArgs).arg(entry.maxArgs).arg(unit);
}

QString CallTip(const IntrinsicEntry &entry) {
    // Example: "scpy(destination, source)  —  2 arguments, returns " followed by the result, with
    // the description on the next line.
    return CallForm(entry) + QStringLiteral("  —  ") + ArgumentCount(entry) + QStringLiteral(", returns ") +
           entry.result + QLatin1Char('\n') + entry.description;
}

} // namespace IntrinsicHelp
