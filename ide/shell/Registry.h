// Registry.h - the IDE's settings: the per-application store and the user's settings keys.
//
// Both live in one QSettings file (~/.config/Helmar/Corvex IDE.conf). The per-application store's
// section "Settings" is the group Settings; a key "Software\Helmar\Corvex IDE\X\Y" keeps the part
// after the application's key as groups (X/Y). The file carries no types, so numbers are read with a
// check and the default is taken when the stored text is not a number.
#pragma once

#include <QString>

namespace Registry {

// The root of every key; the current user's settings are the only root the IDE uses.
enum class Root { CurrentUser };

// Key paths of the IDE's settings.
QString SettingsKey();        // Software\Helmar\Corvex IDE\WorkSpacePath
QString CommSettingsKey();    // Software\Helmar\Corvex IDE\CommSettingsPath
QString CategoryListKey();    // Software\Helmar\Corvex IDE\CategoryList

QString GetSettingString(Root root, const QString &keyPath, const QString &name, const QString &def = {});
void SaveSettingString(Root root, const QString &keyPath, const QString &name, const QString &text);
qint32 GetSettingLong(Root root, const QString &keyPath, const QString &name, qint32 def = 0);
void SaveSettingLong(Root root, const QString &keyPath, const QString &name, qint32 value);
// True when the value exists under the key.
bool HasSetting(Root root, const QString &keyPath, const QString &name);
// Removes the key and everything below it.
void DeleteSettingKey(Root root, const QString &keyPath);

// The per-application store, section "Settings": a number, or the default when the stored text is
// missing or not a number.
qint32 GetAppSettingLong(const QString &name, qint32 def);
void SaveAppSettingLong(const QString &name, qint32 value);
QString GetAppSettingString(const QString &name, const QString &def = {});
void SaveAppSettingString(const QString &name, const QString &value);

// Gathers the settings stored while it exists into one write of the file, merged with what other
// programs stored meanwhile. Nested batches write once, when the outermost ends. Whether inside a
// batch or not, a value this program stores unchanged from what it last read or wrote is skipped,
// so that another program's change to it survives.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};

// Setting operations: mode 0 writes the value and returns it unchanged, mode 1 reads the stored value
// with the given value as default, any other mode returns the value unchanged.
QString RegistryOpWorkSpacePath(const QString &path, int mode);
QString RegistryOpBackGroundPic(const QString &pattern, int mode);
bool RegistryOpBackGroundOnSource(bool flag, int mode);
void RegistryOpReleaseSettings(QString &a, QString &b, QString &c, int mode);
// Whether built files always go to the per-user cache folder, not beside their scripts ("BuildInCache").
bool RegistryOpBuildInCache(bool flag, int mode);

} // namespace Registry
