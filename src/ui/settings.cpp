/*
 * Keeps settings as text in the user's own QSettings store, opened anew for each call; the numeric
 * getters parse what GetSetting returns.
 */
#include "settings.h"

#include <QCoreApplication>
#include <QSettings>

namespace tvk58 {

namespace {
QSettings store() {
    const QString app = QCoreApplication::applicationName();
    // The application name also serves as the organization, so it must be set before the first
    // call.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, app, app);
}
} // namespace

QString GetSetting(const QString& section, const QString& key, const QString& fallback) {
    return store().value(section + "/" + key, fallback).toString();
}

void SaveSetting(const QString& section, const QString& key, const QString& value) {
    store().setValue(section + "/" + key, value);
}

int GetSettingInt(const QString& section, const QString& key, int fallback) {
    bool ok = false;
    const int value = GetSetting(section, key, QString::number(fallback)).trimmed().toInt(&ok);
    // Text such as "2.5" or "" leaves ok false, and fallback replaces the 0 that toInt returned.
    return ok ? value : fallback;
}

double GetSettingDouble(const QString& section, const QString& key, double fallback) {
    bool ok = false;
    const double value = GetSetting(section, key, QString::number(fallback)).trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

} // namespace tvk58
