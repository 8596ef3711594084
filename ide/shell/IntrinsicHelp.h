// IntrinsicHelp.h - what the IDE tells about each intrinsic and module function: its call form,
// the number of arguments it takes, its result and a one-line description, and for the help's
// reference the arguments one by one, the failure value, remarks and an example.
//
// The entries are the host's table (LibraryFunctions.h, shared with the script model and the
// language server) in Qt's types; the editor's call tips and the help (its intrinsic and module
// pages are made from it when they are shown) read them here.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct IntrinsicEntry {
    QString name;
    int minArgs = -1;           // -1: not known to the local engine
    int maxArgs = -1;
    QString arguments;          // "destination, source"; empty when the function takes none
    QString result;
    QString description;        // one line
    bool moduleOnly = false;    // exists only on the radio module (returns 0 in a local run)
    QString family;             // module functions: "SMS function", ...; empty for intrinsics

    // The help's reference entry (intrinsics; module functions have only the fields above).
    QStringList argumentNotes;  // one line per argument: "destination: the buffer that ..."
    QString failure;            // what the call gives when it cannot do its work
    QString notes;              // further remarks, plain text; may be empty
    QString example;            // a whole script that runs as it stands
    QString exampleOutput;      // what the example prints
};

namespace IntrinsicHelp {

// Every entry: the library's intrinsics first, then the module functions.
const QList<IntrinsicEntry> &All();
// The entry of a name, or null.
const IntrinsicEntry *Find(const QString &name);
// "scpy(destination, source)".
QString CallForm(const IntrinsicEntry &entry);
// "2 arguments", "1 to 255 arguments", "no arguments", "argument count not known".
QString ArgumentCount(const IntrinsicEntry &entry);
// The call tip: the call form with the argument count, then the result and the description.
QString CallTip(const IntrinsicEntry &entry);

} // namespace IntrinsicHelp
