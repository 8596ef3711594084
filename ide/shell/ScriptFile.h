// ScriptFile.h - reading and writing script files.
//
// A script file is 8-bit text with line-feed line ends. Files are read as UTF-8; a file that is not
// valid UTF-8 is read one character per byte (Latin-1) and written back the same way, so that its
// bytes survive an edit. Saving writes through a temporary file in the same folder, keeps the
// previous content as NAME.$$$ and keeps the file's permissions; a symbolic link keeps pointing at
// the file it names, which receives the new text. The backup is a file of the IDE's own: a link at
// its path is replaced, never followed. A script in a folder that cannot be written is written in
// place, its backup kept only where it can be.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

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
// `note` receives what the user should know of a save that succeeded: that no backup could be kept.
int SaveScriptFile(const QString &text, const QString &path, Encoding encoding = Encoding::Utf8,
                   QString *error = nullptr, QString *note = nullptr);

// Whether new files can be made in `folder` (a save's temporary file, a built file). Tests replace
// the check (nullptr restores it): root may write into every folder, so a read-only folder can only
// be had by saying so.
bool FolderWritable(const QString &folder);
void SetFolderWritableCheck(std::function<bool(const QString &folder)> check);

} // namespace ScriptFile
