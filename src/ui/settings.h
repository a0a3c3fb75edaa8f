// The window's remembered settings: text values under the program's name, a section and a key.
#pragma once

#include <QString>

namespace tvk58 {

QString GetSetting(const QString& section, const QString& key, const QString& fallback);
void SaveSetting(const QString& section, const QString& key, const QString& value);

// A stored whole number, or fallback when the value is absent or not a whole number.
int GetSettingInt(const QString& section, const QString& key, int fallback);
// A stored number, or fallback when the value is absent or not a number.
double GetSettingDouble(const QString& section, const QString& key, double fallback);

} // namespace tvk58
