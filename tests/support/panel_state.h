// The port panel's enabled state as one text a test can compare: ComboPort, cmdOpenPort,
// cmdClosePort, Combt, StopBit, Parity and Command1, each 1 for enabled and 0 for not; and a list's
// entries.
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace tvk58::test {

inline QString panelState(const QWidget& window) {
    QString s;
    for (const char* name : {"ComboPort", "cmdOpenPort", "cmdClosePort", "Combt", "StopBit", "Parity", "Command1"}) {
        const auto* c = window.findChild<QWidget*>(name);
        s += c && c->isEnabled() ? '1' : '0';
    }
    return s;
}

// A list's entries in order, as the user sees them.
inline QStringList items(const QComboBox* c) {
    QStringList list;
    for (int i = 0; i < c->count(); ++i) {
        list << c->itemText(i);
    }
    return list;
}

} // namespace tvk58::test
