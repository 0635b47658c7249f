/*
 * Reads and writes settings as text through a QSettings object opened anew for each call. The only
 * state kept between calls is the path behind settingsFile(), so a change of it takes effect at
 * the next access. The switch functions sit on top and turn "1" and "0" into bool and back.
 */
#include "settingsstore.h"

#include <QFile>
#include <QSettings>

#include <memory>

namespace platform {
namespace {

QString &settingsFile()
{
    static QString path;
    return path;
}

std::unique_ptr<QSettings> openStore()
{
    if (!settingsFile().isEmpty())
        return std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
    const QString application = userkeys::kApplication.toString();
    // The one name serves as organisation and application, which gives mlx30/mlx30.ini in the
    // user's settings folder.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, application, application);
}

} // namespace

QString readSetting(const SettingKey &key)
{
    auto store = openStore();
    if (store->status() != QSettings::NoError)
        return QString();
    const QVariant v = store->value(key.path());
    return v.canConvert<QString>() ? v.toString() : QString();
}

void writeSetting(const SettingKey &key, const QString &value)
{
    auto store = openStore();
    if (!store->isWritable())
        return;
    store->setValue(key.path(), value);
    // Writes the file out now, so that it is there when its permissions are set.
    store->sync();
    // The per-user store is the user's alone (it names the user's folders and window places).
    QFile::setPermissions(store->fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

bool readSwitch(const NumberSetting &key)
{
    const QString value = readSetting(key);
    if (value == u"1")
        return true;
    if (value == u"0")
        return false;
    // The comparisons are exact: "true" or "01" ends here, and with a default of 0 reads as off.
    return key.defaultValue != 0;
}

void writeSwitch(const NumberSetting &key, bool on)
{
    writeSetting(key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void setSettingsFile(const QString &path)
{
    settingsFile() = path;
}

} // namespace platform
