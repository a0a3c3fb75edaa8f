// The options dialog 选项…: the settings that otherwise live only in the configuration file or a
// context menu — the reply time-out, the adapter's echo mode, how many monitor lines are kept,
// times in the monitor and the language (which applies from the next start).
#pragma once

#include "line_exchange.h"
#include "qt_texts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace tvk58 {

struct WindowOptions {
    int replyTimeoutMs = 1000;
    EchoMode echo = EchoMode::Auto;
    int monitorLines = 100000;
    bool timestamps = false;
    Language language = Language::Chinese;
};

class frmOptions : public QDialog {
    Q_OBJECT
public:
    static constexpr int kReplyTimeoutMin = 50;
    static constexpr int kReplyTimeoutMax = 60000;
    static constexpr int kMonitorLinesMin = 1000;
    static constexpr int kMonitorLinesMax = 10000000;

    explicit frmOptions(const WindowOptions& options, QWidget* parent = nullptr);
    // What the controls hold now.
    WindowOptions Options() const;

private:
    QSpinBox* m_replyTimeout = nullptr;
    QComboBox* m_echo = nullptr;
    QSpinBox* m_monitorLines = nullptr;
    QCheckBox* m_timestamps = nullptr;
    QComboBox* m_language = nullptr;
};

} // namespace tvk58
