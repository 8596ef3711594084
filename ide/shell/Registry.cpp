// Registry.cpp - settings keys over QSettings.
#include "Registry.h"

#include "Strings.h"

#include <QSettings>
#include <QStringList>

namespace Registry {

namespace {

QString applicationKey() {
    return QStringLiteral("Software\\") + Strings::kCompanyName + '\\' + Strings::kAppTitle;
}

// The QSettings group of a key path: the part below the application's key, with '/' between parts.
// A path outside the application's key keeps all of its parts.
QString groupOf(const QString &keyPath) {
    QString rest = keyPath;
    const QString app = applicationKey();
    if (rest.compare(app, Qt::CaseInsensitive) == 0)
        rest.clear();
    else if (rest.startsWith(app + '\\', Qt::CaseInsensitive))
        rest = rest.mid(app.size() + 1);
    return rest.split('\\', Qt::SkipEmptyParts).join('/');
}

QString fullName(const QString &keyPath, const QString &name) {
    const QString group = groupOf(keyPath);
    return group.isEmpty() ? name : group + '/' + name;
}

// A stored value as text. INI lists (a value with unquoted commas written by hand) are joined back.
bool readText(const QString &key, QString &text) {
    QSettings settings;
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::QStringList)
        text = value.toStringList().join(',');
    else if (value.canConvert<QString>())
        text = value.toString();
    else
        return false;
    return true;
}

bool readNumber(const QString &key, qint32 &number) {
    QString text;
    if (!readText(key, text))
        return false;
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value < INT32_MIN || value > static_cast<qint64>(UINT32_MAX))
        return false;
    number = static_cast<qint32>(static_cast<quint32>(value));   // 4294967295 reads as -1
    return true;
}

} // namespace

QString SettingsKey() { return applicationKey() + QStringLiteral("\\WorkSpacePath"); }
QString CommSettingsKey() { return applicationKey() + QStringLiteral("\\CommSettingsPath"); }
QString CategoryListKey() { return applicationKey() + QStringLiteral("\\CategoryList"); }

QString GetSettingString(Root, const QString &keyPath, const QString &name, const QString &def) {
    QString text;
    if (!readText(fullName(keyPath, name), text))
        return def;
    const qsizetype nul = text.indexOf(QChar(0));
    return nul >= 0 ? text.left(nul) : text;
}

void SaveSettingString(Root, const QString &keyPath, const QString &name, const QString &text) {
    QSettings().setValue(fullName(keyPath, name), text);
}

qint32 GetSettingLong(Root, const QString &keyPath, const QString &name, qint32 def) {
    qint32 number = def;
    return readNumber(fullName(keyPath, name), number) ? number : def;
}

void SaveSettingLong(Root, const QString &keyPath, const QString &name, qint32 value) {
    QSettings().setValue(fullName(keyPath, name), QString::number(value));
}

bool HasSetting(Root, const QString &keyPath, const QString &name) {
    return QSettings().contains(fullName(keyPath, name));
}

void DeleteSettingKey(Root, const QString &keyPath) { QSettings().remove(groupOf(keyPath)); }

qint32 GetAppSettingLong(const QString &name, qint32 def) {
    qint32 number = def;
    return readNumber(QStringLiteral("Settings/") + name, number) ? number : def;
}

void SaveAppSettingLong(const QString &name, qint32 value) {
    QSettings().setValue(QStringLiteral("Settings/") + name, QString::number(value));
}

QString GetAppSettingString(const QString &name, const QString &def) {
    QString text;
    return readText(QStringLiteral("Settings/") + name, text) ? text : def;
}

void SaveAppSettingString(const QString &name, const QString &value) {
    QSettings().setValue(QStringLiteral("Settings/") + name, value);
}

QString RegistryOpWorkSpacePath(const QString &path, int mode) {
    Strings::Trace(QStringLiteral("RegistryOpWorkSpacePath"));
    if (mode == 0)
        SaveSettingString(Root::CurrentUser, SettingsKey(), QStringLiteral("Path"), path);
    else if (mode == 1)
        return GetSettingString(Root::CurrentUser, SettingsKey(), QStringLiteral("Path"), path);
    return path;
}

QString RegistryOpBackGroundPic(const QString &pattern, int mode) {
    Strings::Trace(QStringLiteral("RegistryOpBackGroundPic"));
    if (mode == 0)
        SaveSettingString(Root::CurrentUser, SettingsKey(), QStringLiteral("picBackground"), pattern);
    else if (mode == 1)
        return GetSettingString(Root::CurrentUser, SettingsKey(), QStringLiteral("picBackground"), pattern);
    return pattern;
}

bool RegistryOpBackGroundOnSource(bool flag, int mode) {
    Strings::Trace(QStringLiteral("RegistryOpBackGroundPic"));
    const QString name = QStringLiteral("picBackgroundOnSourceWindow");
    if (mode == 0)
        SaveSettingLong(Root::CurrentUser, SettingsKey(), name, flag ? -1 : 0);
    else if (mode == 1)
        return GetSettingLong(Root::CurrentUser, SettingsKey(), name, flag ? -1 : 0) != 0;
    return flag;
}

bool RegistryOpBuildInCache(bool flag, int mode) {
    Strings::Trace(QStringLiteral("RegistryOpBuildInCache"));
    const QString name = QStringLiteral("BuildInCache");
    if (mode == 0)
        SaveSettingLong(Root::CurrentUser, SettingsKey(), name, flag ? -1 : 0);
    else if (mode == 1)
        return GetSettingLong(Root::CurrentUser, SettingsKey(), name, flag ? -1 : 0) != 0;
    return flag;
}

void RegistryOpReleaseSettings(QString &a, QString &b, QString &c, int mode) {
    Strings::Trace(QStringLiteral("RegistryOpReleaseSettings"));
    const QString names[3] = {QStringLiteral("relSettingA"), QStringLiteral("relSettingB"),
                              QStringLiteral("relSettingC")};
    QString *values[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        if (mode == 0)
            SaveSettingString(Root::CurrentUser, SettingsKey(), names[i], *values[i]);
        else if (mode == 1)
            *values[i] = GetSettingString(Root::CurrentUser, SettingsKey(), names[i], *values[i]);
    }
}

} // namespace Registry
