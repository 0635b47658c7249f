/*
 * Opens a new QSettings for each read or write and drops it afterwards, so a path given to
 * setSettingsFile takes effect with the next call. Reading and writing both build the key with
 * fullKey, which keeps them in the same section.
 */
#include "settingsstore.h"

#include <QSettings>

#include <memory>

using namespace Qt::StringLiterals;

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
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, u"mlx30"_s, u"mlx30"_s);
}

QString fullKey(const QString &key)
{
    return u"zzz/"_s + key;
}

} // namespace

QString readSetting(const QString &key)
{
    auto store = openStore();
    if (store->status() != QSettings::NoError)
        return QString();
    const QVariant v = store->value(fullKey(key));
    return v.canConvert<QString>() ? v.toString() : QString();
}

void writeSetting(const QString &key, const QString &value)
{
    auto store = openStore();
    if (!store->isWritable())
        return;
    store->setValue(fullKey(key), value);
    // Writes the value out now, without waiting for the store to be destroyed.
    store->sync();
}

void setSettingsFile(const QString &path)
{
    settingsFile() = path;
}

} // namespace platform
