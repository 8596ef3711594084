// BuiltFilePlace.cpp - beside the script, or in the per-user cache folder.
#include "BuiltFilePlace.h"

#include "EngineSession.h"
#include "ScriptFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace BuiltFilePlace {

QString BuiltFileFor(const QString &scriptPath, bool alwaysInCache) {
    const QFileInfo script(scriptPath);
    const QString folder = script.absolutePath();
    if (!alwaysInCache && ScriptFile::FolderWritable(folder))
        return QFile::decodeName(QByteArray::fromStdString(vtxhost::BuiltFileName(QFile::encodeName(scriptPath).toStdString())));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return QString();
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex().left(16);
    const QString place = cache + QStringLiteral("/vtx-studio/") + QString::fromLatin1(key);
    // The folder is the user's alone: built files are of no one else's concern.
    if (!QDir().mkpath(place))
        return QString();
    QFile::setPermissions(cache + QStringLiteral("/vtx-studio"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return place + QLatin1Char('/') + script.fileName() + QStringLiteral("ir");
}

} // namespace BuiltFilePlace
