/*
 * Shows the window's options in a dialog and hands back what its controls hold. The constructor
 * fills the controls from a WindowOptions, and Options() reads them into a new one. Nothing is
 * applied or saved here: frmMain::ShowOptions does that through ApplyOptions once the dialog is
 * accepted.
 */
#include "frm_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tvk58 {

frmOptions::frmOptions(const WindowOptions& options, QWidget* parent) : QDialog(parent) {
    setObjectName("frmOptions");
    setWindowTitle(tr("选项"));
    auto* form = new QFormLayout;

    m_replyTimeout = new QSpinBox(this);
    m_replyTimeout->setObjectName("ReplyTimeout");
    // The range goes before the value: a new spin box ends at 99, so 1000 set first would be cut
    // to 99.
    m_replyTimeout->setRange(kReplyTimeoutMin, kReplyTimeoutMax);
    m_replyTimeout->setSingleStep(100);
    m_replyTimeout->setSuffix(QStringLiteral(" ms"));
    m_replyTimeout->setValue(options.replyTimeoutMs);
    form->addRow(tr("应答超时"), m_replyTimeout);

    m_echo = new QComboBox(this);
    m_echo->setObjectName("EchoMode");
    // In the order of EchoMode, as the monitor's menu lists them.
    m_echo->addItems({tr("自动判断"), tr("有回波"), tr("无回波")});
    // The position is the enum's number, and Options() casts it back, so entries and EchoMode must
    // change order together.
    m_echo->setCurrentIndex(int(options.echo));
    form->addRow(tr("适配器回波"), m_echo);

    m_monitorLines = new QSpinBox(this);
    m_monitorLines->setObjectName("MonitorLines");
    m_monitorLines->setRange(kMonitorLinesMin, kMonitorLinesMax);
    m_monitorLines->setSingleStep(10000);
    m_monitorLines->setValue(options.monitorLines);
    form->addRow(tr("监视框保留行数"), m_monitorLines);

    m_timestamps = new QCheckBox(tr("显示时间戳"), this);
    m_timestamps->setObjectName("MonitorTimestamps");
    m_timestamps->setChecked(options.timestamps);
    form->addRow(QString(), m_timestamps);

    m_language = new QComboBox(this);
    m_language->setObjectName("Language");
    // Each language under its own name, so that whoever cannot read the other finds theirs.
    m_language->addItem(QStringLiteral("中文"), QStringLiteral("zh"));
    m_language->addItem(QStringLiteral("English"), QStringLiteral("en"));
    // The choice travels by position, not by the entries' "zh" and "en" data: Options() takes 1 as
    // English and any other position as Chinese.
    m_language->setCurrentIndex(options.language == Language::English ? 1 : 0);
    form->addRow(tr("语言(重新启动后生效)"), m_language);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("buttons");
    // Cancel ends in rejected, which ShowOptions leaves unconnected, so edits are dropped.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The form was made without a parent; adding it here gives it one.
    layout->addLayout(form);
    layout->addWidget(buttons);
}

WindowOptions frmOptions::Options() const {
    WindowOptions o;
    o.replyTimeoutMs = m_replyTimeout->value();
    o.echo = EchoMode(m_echo->currentIndex());
    o.monitorLines = m_monitorLines->value();
    o.timestamps = m_timestamps->isChecked();
    o.language = m_language->currentIndex() == 1 ? Language::English : Language::Chinese;
    return o;
}

} // namespace tvk58
