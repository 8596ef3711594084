// ScriptFile.cpp - reading and writing script files.
#include "ScriptFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace ScriptFile {

namespace {

// The file a save writes: the final target of a symbolic link, else the path itself.
QString writeTarget(const QString &path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;   // a dangling link: create its target
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

Loaded Load(const QString &path) {
    Loaded loaded;
    QFile file(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        loaded.error = QStringLiteral("%1 is a folder, not a script file.").arg(path);
        return loaded;
    }
    // A pipe or a device would block the reader or never end.
    if (info.exists() && !info.isFile()) {
        loaded.error = QStringLiteral("%1 is not a regular file.").arg(path);
        return loaded;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.error = file.errorString();
        return loaded;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        loaded.error = file.errorString();
        return loaded;
    }
    if (bytes.contains('\0')) {
        loaded.error = QStringLiteral("%1 holds NUL bytes: it is not a text file.").arg(path);
        return loaded;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    loaded.text = utf8.decode(bytes);
    if (utf8.hasError()) {
        loaded.text = QString::fromLatin1(bytes);
        loaded.encoding = Encoding::Latin1;
    }
    loaded.ok = true;
    return loaded;
}

QString CleanText(const QString &text) {
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n')
            continue;   // the LF that follows stands for the pair
        if (c.unicode() == 6 || c.unicode() == 21 || c.unicode() == 24)
            continue;
        clean += c;
    }
    return clean;
}

QByteArray Encode(const QString &cleanText, Encoding encoding) {
    if (encoding == Encoding::Utf8)
        return cleanText.toUtf8();
    QByteArray bytes;
    bytes.reserve(cleanText.size());
    for (QChar c : cleanText)
        bytes += c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
    return bytes;
}

QString BackupPath(const QString &path) { return path + QStringLiteral(".$$$"); }

int SaveScriptFile(const QString &text, const QString &path, Encoding encoding, QString *error) {
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name.");
        return -1;
    }
    const QByteArray bytes = Encode(CleanText(text), encoding);
    const QString target = writeTarget(path);

    QFile old(target);
    const bool existed = old.exists();
    // Reading a pipe or a device for the comparison would block or never end, and the save would
    // replace it with a file.
    if (existed && !QFileInfo(target).isFile()) {
        if (error)
            *error = QStringLiteral("%1 is not a regular file.").arg(target);
        return -1;
    }
    QByteArray previous;
    QFileDevice::Permissions permissions;
    if (existed) {
        permissions = old.permissions();
        if (old.open(QIODevice::ReadOnly))
            previous = old.readAll();
        old.close();
        if (previous.size() > 0 && previous == bytes)
            return 0;
    }
    if (!writeWhole(target, bytes, error))
        return -1;
    if (existed) {
        QFile::setPermissions(target, permissions);
        // The previous version stays beside the file; a failure to keep it does not undo the save.
        writeWhole(BackupPath(path), previous, nullptr);
    }
    return 1;
}

} // namespace ScriptFile
