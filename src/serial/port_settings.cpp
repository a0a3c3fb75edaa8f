// The [Ports] section of the settings store, in the format and place the window keeps its own
// settings, so that the window and tvk58-cli agree on what each number is.
#include "port_map.h"

#include <QSettings>

namespace tvk58 {

PortMap PortMap::WithSettings(PortMap base, const std::string& store, std::string* warnings) {
    const QString name = QString::fromStdString(store);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, name, name);
    settings.beginGroup("Ports");
    for (const QString& key : settings.childKeys()) {
        bool ok = false;
        const int number = key.toInt(&ok);
        const QString device = settings.value(key).toString().trimmed();
        if (!ok || number < 1 || number > kMaxPort || device.isEmpty()) {
            if (warnings) {
                *warnings += "[Ports] in " + settings.fileName().toStdString() + ": ignoring \"" +
                             key.toStdString() + "=" + device.toStdString() +
                             "\" (expected number=device with a number from 1 to 100)\n";
            }
            continue;
        }
        base.Set(number, device.toStdString());
    }
    return base;
}

} // namespace tvk58
