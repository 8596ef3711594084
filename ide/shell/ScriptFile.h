// ScriptFile.h - reading and writing script files.
//
// A script file is 8-bit text with line-feed line ends. Files are read as UTF-8; a file that is not
// valid UTF-8 is read one character per byte (Latin-1) and written back the same way, so that its
// bytes survive an edit. Saving writes through a temporary file in the same folder, keeps the
// previous content as NAME.$$$ and keeps the file's permissions; a symbolic link keeps pointing at
// the file it names, which receives the new text.
#pragma once

#include <QByteArray>
#include <QString>

namespace ScriptFile {

enum class Encoding { Utf8, Latin1 };

struct Loaded {
    bool ok = false;
    QString text;
    Encoding encoding = Encoding::Utf8;
    QString error;   // why the file could not be opened, for the user
};

// Reads a whole file. Files holding NUL bytes are refused: they are not scripts, and an editor
// cannot keep such bytes. Folders, pipes and devices are refused too.
Loaded Load(const QString &path);

// The text as it is written: CR LF pairs become LF, the characters 6, 21 and 24 are removed.
QString CleanText(const QString &text);

// The bytes of a cleaned text in the given encoding (characters Latin-1 cannot hold become '?').
QByteArray Encode(const QString &cleanText, Encoding encoding);

// The backup of a script file: its path followed by ".$$$".
QString BackupPath(const QString &path);

// Writes `text` (cleaned) to `path`. Returns -1 when the file cannot be written or `path` names
// something other than a regular file (error says why),
// 0 when the file already held exactly these bytes (nothing written, no backup), 1 after writing.
int SaveScriptFile(const QString &text, const QString &path, Encoding encoding = Encoding::Utf8,
                   QString *error = nullptr);

} // namespace ScriptFile
