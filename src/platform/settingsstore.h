#pragma once

#include "settingkeys.h"

#include <QString>

// The per-user settings store: application "mlx30", section "zzz", text values; the keys are in
// settingkeys.h (platform::userkeys).
// Reading or writing never fails: a missing or unreadable key reads as the empty text and a write that
// cannot be stored is dropped.
namespace platform {

QString readSetting(const SettingKey &key);
void writeSetting(const SettingKey &key, const QString &value);

// A switch of the store: "1" on, "0" off; a key that holds neither reads as its default.
bool readSwitch(const NumberSetting &key);
void writeSwitch(const NumberSetting &key, bool on);

// Points the store at an INI file of its own (tests, portable installs). Empty returns to the user's store.
void setSettingsFile(const QString &path);

} // namespace platform
