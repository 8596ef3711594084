// ScriptFile.cpp - reading and writing script files.
#include "ScriptFile.h"

#include "engine/memory_limits.h"
#include "runtime/file_replace.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ScriptFile {

namespace {

std::function<bool(const QString &)> g_folderWritable;

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes the whole of `bytes` into the existing regular file at `path` in place: for a file whose
// folder cannot take the temporary file of a replacement. Never through a link at `path`, and never
// into a pipe (O_NONBLOCK: the open does not wait for its reader) or a device.
bool writeInPlace(const QString &path, const QByteArray &bytes, int &error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || ::ftruncate(fd, 0) != 0) {
        error = regular ? errno : EINVAL;
        ::close(fd);
        return false;
    }
    error = 0;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        done += n;
    }
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error == 0;
}

bool replace(const QString &path, const QByteArray &bytes, vtx::Links links, int &error) {
    const vtx::ReplaceResult result =
        vtx::replace_file(QFile::encodeName(path).constData(), reinterpret_cast<const uint8_t *>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size()), links);
    error = result.error;
    return result.stage == vtx::ReplaceResult::ok;
}

// Keeps `previous` as the backup: replaced as a whole where the folder allows it, else written into
// a backup file that is already there; "" or why it could not be kept.
QString keepBackup(const QString &path, const QByteArray &previous, bool folderWritable) {
    const QString backup = BackupPath(path);
    int error = 0;
    if (folderWritable ? replace(backup, previous, vtx::Links::replace, error) : writeInPlace(backup, previous, error))
        return QString();
    return QStringLiteral("%1 was saved, but its backup %2 could not be kept: %3")
        .arg(QFileInfo(path).fileName(), QFileInfo(backup).fileName(), systemReason(error));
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
    if (info.size() > vtx::kMaxScriptFileBytes) {
        loaded.error = QStringLiteral("%1 is larger than any script can be (%2 bytes).").arg(path).arg(vtx::kMaxScriptFileBytes);
        return loaded;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.error = file.errorString();
        return loaded;
    }
    // Read no further than the limit, whatever the file has grown to since.
    const QByteArray bytes = file.read(vtx::kMaxScriptFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        loaded.error = file.errorString();
        return loaded;
    }
    if (bytes.size() > vtx::kMaxScriptFileBytes) {
        loaded.error = QStringLiteral("%1 is larger than any script can be (%2 bytes).").arg(path).arg(vtx::kMaxScriptFileBytes);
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

int SaveScriptFile(const QString &text, const QString &path, Encoding encoding, QString *error, QString *note) {
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name.");
        return -1;
    }
    const QByteArray bytes = Encode(CleanText(text), encoding);
    const QFileInfo targetInfo(path);
    const QString target = targetInfo.isSymLink() && !targetInfo.canonicalFilePath().isEmpty()
                               ? targetInfo.canonicalFilePath()
                               : path;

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
    if (existed) {
        if (old.open(QIODevice::ReadOnly))
            previous = old.readAll();
        old.close();
        if (previous.size() > 0 && previous == bytes)
            return 0;
    }
    int failure = 0;
    const bool folderWritable = FolderWritable(QFileInfo(target).absolutePath());
    if (existed && !folderWritable) {
        // No temporary file can be made beside it: the file itself is written. The backup goes
        // first, so that a write that fails half-way leaves the old text somewhere if it can.
        const QString backupNote = keepBackup(path, previous, false);
        if (!writeInPlace(target, bytes, failure)) {
            if (error)
                *error = systemReason(failure);
            return -1;
        }
        if (note)
            *note = backupNote;
        return 1;
    }
    if (!replace(path, bytes, vtx::Links::follow, failure)) {
        if (error)
            *error = systemReason(failure);
        return -1;
    }
    // The previous version stays beside the file; a failure to keep it does not undo the save.
    if (existed) {
        const QString backupNote = keepBackup(path, previous, true);
        if (note)
            *note = backupNote;
    }
    return 1;
}

bool FolderWritable(const QString &folder) {
    if (g_folderWritable)
        return g_folderWritable(folder);
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

void SetFolderWritableCheck(std::function<bool(const QString &)> check) { g_folderWritable = std::move(check); }

} // namespace ScriptFile
