// Registry.cpp - settings keys over QSettings.
#include "Registry.h"

#include "Strings.h"

#include <QHash>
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

// What this program last read from or wrote to each key. Storing that same text again is no change
// of this program's: it is skipped, so that a value another program stored meanwhile survives.
QHash<QString, QString> &known() {
    static QHash<QString, QString> values;
    return values;
}

// The settings of the pass of writes under way (Batch), or null.
QSettings *g_batch = nullptr;
int g_batchDepth = 0;

// Runs `use` on the open pass's settings, or on settings of its own that write the file when done.
template <typename Use>
auto withSettings(Use use) {
    if (g_batch)
        return use(*g_batch);
    QSettings settings;
    return use(settings);
}

void store(const QString &key, const QString &text) {
    withSettings([&](QSettings &settings) {
        const auto it = known().constFind(key);
        // Unchanged by this program: only a value nobody has stored is written.
        if (it != known().cend() && *it == text && settings.contains(key))
            return;
        settings.setValue(key, text);
        known().insert(key, text);
    });
}

// A stored value as text. INI lists (a value with unquoted commas written by hand) are joined back.
bool readText(const QString &key, QString &text) {
    const QVariant value = withSettings([&](QSettings &settings) { return settings.value(key); });
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::QStringList)
        text = value.toStringList().join(',');
    else if (value.canConvert<QString>())
        text = value.toString();
    else
        return false;
    known().insert(key, text);
    return true;
}

// A value read as missing counts as read with its default: storing that default later is no change
// of this program's either.
void rememberDefault(const QString &key, const QString &text) { known().insert(key, text); }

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
    if (!readText(fullName(keyPath, name), text)) {
        rememberDefault(fullName(keyPath, name), def);
        return def;
    }
    const qsizetype nul = text.indexOf(QChar(0));
    return nul >= 0 ? text.left(nul) : text;
}

void SaveSettingString(Root, const QString &keyPath, const QString &name, const QString &text) {
    store(fullName(keyPath, name), text);
}

qint32 GetSettingLong(Root, const QString &keyPath, const QString &name, qint32 def) {
    qint32 number = def;
    if (readNumber(fullName(keyPath, name), number))
        return number;
    if (!HasSetting(Root::CurrentUser, keyPath, name))
        rememberDefault(fullName(keyPath, name), QString::number(def));
    return def;
}

void SaveSettingLong(Root, const QString &keyPath, const QString &name, qint32 value) {
    store(fullName(keyPath, name), QString::number(value));
}

bool HasSetting(Root, const QString &keyPath, const QString &name) {
    const QString key = fullName(keyPath, name);
    return withSettings([&](QSettings &settings) { return settings.contains(key); });
}

void DeleteSettingKey(Root, const QString &keyPath) {
    const QString group = groupOf(keyPath);
    withSettings([&](QSettings &settings) { settings.remove(group); });
}

qint32 GetAppSettingLong(const QString &name, qint32 def) {
    qint32 number = def;
    const QString key = QStringLiteral("Settings/") + name;
    if (readNumber(key, number))
        return number;
    if (!withSettings([&](QSettings &settings) { return settings.contains(key); }))
        rememberDefault(key, QString::number(def));
    return def;
}

void SaveAppSettingLong(const QString &name, qint32 value) {
    store(QStringLiteral("Settings/") + name, QString::number(value));
}

QString GetAppSettingString(const QString &name, const QString &def) {
    QString text;
    const QString key = QStringLiteral("Settings/") + name;
    if (readText(key, text))
        return text;
    rememberDefault(key, def);
    return def;
}

void SaveAppSettingString(const QString &name, const QString &value) {
    store(QStringLiteral("Settings/") + name, value);
}

Batch::Batch() {
    if (g_batchDepth++ == 0)
        g_batch = new QSettings;
}

Batch::~Batch() {
    if (--g_batchDepth == 0) {
        delete g_batch;   // writes the file once, merged with what other programs stored
        g_batch = nullptr;
    }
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
