// Icons.cpp - icons from the program's resources.
#include "Icons.h"

#include <QFile>
#include <QHash>

namespace Icons {

// Each key is looked up once and cached, including a key with no ":/icons/KEY.svg" resource, which
// gives a null QIcon.
QIcon get(const QString &key) {
    static QHash<QString, QIcon> cache;
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QString path = QStringLiteral(":/icons/") + key + QStringLiteral(".svg");
    QIcon icon = QFile::exists(path) ? QIcon(path) : QIcon();
    cache.insert(key, icon);
    return icon;
}

} // namespace Icons
