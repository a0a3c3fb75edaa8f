/*
 * Shows the diagnostics model in a window and exports its events as CSV. The table model keeps no
 * copy of the events, just the number of its first row and a row count, and looks each event up
 * when the view asks. The window's Refresh rewrites the value labels, found by object name, and
 * then has the table model remove and append rows to catch up. The table and the CSV file take
 * their words from the same column functions. Both classes hold the diagnostics model by
 * reference, so it must outlive them.
 */
#include "frm_diagnostics.h"

#include "csv.h"
#include "file_dialog.h"
#include "message_box.h"
#include "user_text.h"
#include "values.h"

#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

namespace tvk58 {

namespace {
// Also the column order of the CSV file. kColumns must stay last, because it serves as the count.
enum Column { kTime, kDirection, kHex, kVerdict, kColumns };
}

// Starts with no rows at the model's oldest event; Refresh then appends what is already there.
DiagnosticsEvents::DiagnosticsEvents(const Diagnostics& model, QObject* parent)
    : QAbstractTableModel(parent), m_model(model), m_first(model.FirstEventNumber()) {
    Refresh();
}

int DiagnosticsEvents::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DiagnosticsEvents::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant DiagnosticsEvents::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows ||
        index.column() >= kColumns) {
        return {};
    }
    // Rows are tied to event numbers, not to positions in the model. With m_first = 100, row 5 is
    // event 105; if the model now starts at 103, that is its element 2.
    const std::uint64_t number = m_first + std::uint64_t(index.row());
    const auto& events = m_model.Events();
    // The order of the tests matters: the numbers are unsigned, so subtracting before knowing that
    // number is not below the first would wrap round.
    if (number < m_model.FirstEventNumber() || number - m_model.FirstEventNumber() >= events.size()) {
        return {}; // left the model since the last refresh
    }
    return ColumnText(m_model, events[std::size_t(number - m_model.FirstEventNumber())],
                      index.column());
}

QVariant DiagnosticsEvents::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return section >= 0 && section < kColumns ? QVariant(HeaderText(section)) : QVariant();
}

QString DiagnosticsEvents::DirectionText(Diagnostics::Direction direction) {
    switch (direction) {
    case Diagnostics::Direction::Sent:
        return tr("发送");
    case Diagnostics::Direction::Received:
        return tr("接收");
    case Diagnostics::Direction::None:
        break;
    }
    return {};
}

QString DiagnosticsEvents::VerdictText(const Diagnostics::Event& e) {
    using Verdict = Diagnostics::Verdict;
    switch (e.verdict) {
    case Verdict::Request:
        return tr("请求");
    case Verdict::Answer:
        // Without a measured time the verdict is just the word for an answer.
        return e.responseMs ? tr("应答, %1 ms").arg(*e.responseMs) : tr("应答");
    case Verdict::Exception:
        // When the bytes do not parse as an exception frame, the general wording below is used.
        if (const auto exception = ExceptionOf(e.bytes)) {
            return Translated(ExceptionText(*exception));
        }
        return tr("异常响应");
    case Verdict::Echo:
        return tr("适配器回波, 已滤除");
    case Verdict::Late:
        return tr("迟到数据, 已丢弃");
    case Verdict::Junk:
        return tr("校验错误, 已丢弃");
    case Verdict::Outside:
        return tr("请求之外的帧");
    case Verdict::TimedOut:
        return tr("应答超时");
    }
    return {};
}

QString DiagnosticsEvents::ColumnText(const Diagnostics& model, const Diagnostics::Event& e,
                                      int column) {
    switch (column) {
    case kTime:
        return model.Clock().Text(e.at);
    case kDirection:
        return DirectionText(e.direction);
    case kHex:
        // A time-out's bytes are the request that got no answer, shown in its own row already.
        return e.verdict == Diagnostics::Verdict::TimedOut
                   ? QString()
                   : QString::fromStdString(GetHEXString(e.bytes));
    case kVerdict:
        return VerdictText(e);
    default:
        return {};
    }
}

QString DiagnosticsEvents::HeaderText(int column) {
    switch (column) {
    case kTime:
        return tr("时间");
    case kDirection:
        return tr("方向");
    case kHex:
        return tr("数据");
    case kVerdict:
        return tr("判定");
    default:
        return {};
    }
}

// The header and the event rows go through the same lambda, so they have the same number of fields
// in the same order. The fields vector is reused, with each slot overwritten for every line.
QByteArray DiagnosticsEvents::Csv(const Diagnostics& model) {
    std::string csv(kUtf8Bom);
    std::vector<std::string> fields(kColumns);
    auto addRow = [&csv, &fields](const auto& textOf) {
        for (int column = 0; column < kColumns; ++column) {
            fields[std::size_t(column)] = textOf(column).toStdString();
        }
        csv += CsvLine(fields);
    };
    addRow(HeaderText);
    for (const Diagnostics::Event& e : model.Events()) {
        addRow([&model, &e](int column) { return ColumnText(model, e, column); });
    }
    return QByteArray::fromStdString(csv);
}

// Removes from the front, then appends at the end. For example, rows 100 to 149 are shown and the
// model now holds 120 to 179: 20 rows go, m_first becomes 120 with 30 rows left, and 30 new ones
// follow from 150. Rows are never taken from the end, so this counts on event numbers that do not
// run backwards.
void DiagnosticsEvents::Refresh() {
    const std::uint64_t first = m_model.FirstEventNumber();
    const std::uint64_t end = first + m_model.Events().size();
    if (first > m_first) {
        // No more rows can go than are shown, even if the model has moved on further than that.
        const int gone = int(std::min<std::uint64_t>(first - m_first, std::uint64_t(m_rows)));
        if (gone > 0) {
            // The view must hear of the change before and after it, so m_first and m_rows change
            // between the begin and end calls. Both move together, which keeps the remaining rows
            // on their own events.
            beginRemoveRows({}, 0, gone - 1);
            m_first += std::uint64_t(gone);
            m_rows -= gone;
            endRemoveRows();
        }
        // With nothing left to show, the table jumps to the model's start. Had it shown 100 to 149
        // while the model now begins at 400, m_first would stand at 150, and the insertion below
        // would add rows for 250 events that are already gone.
        if (m_rows == 0) {
            m_first = first;
        }
    }
    const std::uint64_t shownEnd = m_first + std::uint64_t(m_rows);
    if (end > shownEnd) {
        const int added = int(end - shownEnd);
        // Qt takes the first and last new row, both inclusive: 30 rows after 30 existing ones are
        // 30 to 59.
        beginInsertRows({}, m_rows, m_rows + added - 1);
        m_rows += added;
        endInsertRows();
    }
}

frmDiagnostics::frmDiagnostics(Diagnostics& model, QWidget* parent) : QWidget(parent, Qt::Window), m_model(model) {
    setObjectName("frmDiagnostics");
    setWindowTitle(tr("通讯诊断"));
    setAccessibleName(tr("通讯诊断"));
    resize(820, 560);

    // Made in the order the keyboard visits them.
    auto* left = new QVBoxLayout;
    left->addWidget(addCounters());
    left->addWidget(addResponseTimes());
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(addEventTable(), 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(addButtons());

    // The buttons are created by addButtons, so the connections have to come after it.
    connect(m_cmdSave, &QPushButton::clicked, this, &frmDiagnostics::cmdSave_Click);
    connect(m_cmdClear, &QPushButton::clicked, this, &frmDiagnostics::cmdClear_Click);
}

// Each name becomes the object name of a value label and its key in m_values.
QGroupBox* frmDiagnostics::addFrame(const char* name, const QString& title,
                                    std::initializer_list<NamedValue> values) {
    auto* box = new QGroupBox(title, this);
    box->setObjectName(QString::fromLatin1(name));
    auto* form = new QFormLayout(box);
    for (const auto& [valueName, text] : values) {
        addCounter(form, valueName, text);
    }
    return box;
}

// Refresh looks these names up with at(), which throws for an unknown key. A name changed here
// must be changed there too.
QGroupBox* frmDiagnostics::addCounters() {
    return addFrame("fraCounters", tr("计数"),
                    {{"requests", tr("请求")},
                     {"answers", tr("应答")},
                     {"timeOuts", tr("应答超时")},
                     {"crcFailures", tr("校验错误")},
                     {"exceptions", tr("异常响应")},
                     {"echoes", tr("适配器回波, 已滤除")},
                     {"lateDropped", tr("迟到应答, 已丢弃")},
                     {"outside", tr("请求之外的帧")},
                     {"bytesSent", tr("发送字节")},
                     {"bytesReceived", tr("接收字节")}});
}

// These names are keys for Refresh as well; all four show a dash until a response time has been
// counted.
QGroupBox* frmDiagnostics::addResponseTimes() {
    return addFrame("fraResponseTimes", tr("响应时间"),
                    {{"lastResponse", tr("最近")},
                     {"minResponse", tr("最小")},
                     {"meanResponse", tr("平均")},
                     {"maxResponse", tr("最大")}});
}

QTableView* frmDiagnostics::addEventTable() {
    // Owned by the window through its parent; the view only refers to it.
    m_table = new DiagnosticsEvents(m_model, this);
    m_events = new QTableView(this);
    m_events->setObjectName("tblEvents");
    m_events->setAccessibleName(tr("最近的通讯记录"));
    m_events->setModel(m_table);
    m_events->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_events->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_events->setWordWrap(false);
    // Fixed row heights: 10,000 rows are never measured one by one.
    m_events->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_events->verticalHeader()->setDefaultSectionSize(m_events->fontMetrics().height() + 6);
    m_events->verticalHeader()->hide();
    // The verdict is the last column, so it takes the remaining width and needs none of its own.
    m_events->horizontalHeader()->setStretchLastSection(true);
    m_events->setColumnWidth(kTime, 100);
    m_events->setColumnWidth(kDirection, 50);
    m_events->setColumnWidth(kHex, 280);
    return m_events;
}

QHBoxLayout* frmDiagnostics::addButtons() {
    m_cmdSave = new QPushButton(tr("保存"), this);
    m_cmdSave->setObjectName("cmdSave");
    m_cmdSave->setAccessibleDescription(tr("把通讯记录保存为 CSV 文件"));
    m_cmdClear = new QPushButton(tr("清零"), this);
    m_cmdClear->setObjectName("cmdClear");
    m_cmdClear->setAccessibleDescription(tr("计数、响应时间和通讯记录重新开始"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_cmdClear);
    return buttons;
}

// Creates the value label empty; its text comes from Refresh. The mouse flag lets the user select
// and copy the value, and the buddy link ties the caption to it.
QLabel* frmDiagnostics::addCounter(QFormLayout* form, const char* name, const QString& text) {
    auto* value = new QLabel(this);
    value->setObjectName(QString::fromLatin1(name));
    value->setAccessibleName(text);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* label = new QLabel(text + tr(":"), this);
    label->setBuddy(value);
    form->addRow(label, value);
    m_values[value->objectName()] = value;
    return value;
}

void frmDiagnostics::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refresh does nothing while the window is hidden, so the labels and rows may be well behind.
    // Qt already counts the widget as visible when this event arrives, so the call gets past that
    // check.
    Refresh();
    // Opened on the newest events, once the view knows its size.
    QTimer::singleShot(0, m_events, &QTableView::scrollToBottom);
}

void frmDiagnostics::Refresh() {
    if (!isVisible()) {
        return;
    }
    const auto& c = m_model.Totals();
    auto set = [this](const char* name, const QString& text) { m_values.at(QString::fromLatin1(name))->setText(text); };
    set("requests", QString::number(c.requests));
    set("answers", QString::number(c.answers));
    set("timeOuts", QString::number(c.timeOuts));
    set("crcFailures", tr("%1 (%2 字节)").arg(c.crcFailures).arg(c.crcFailedBytes));
    // One entry per exception code: code 2 counted three times gives 02, its meaning and then 3.
    // The entries stand in brackets after the total, or a plain 0 is shown when there are none.
    QStringList byCode;
    for (const auto& [code, count] : c.exceptions) {
        // The meaning in the window's language, as the monitor's lines name it.
        byCode << QString::number(code, 16).rightJustified(2, QLatin1Char('0')).toUpper() + " " +
                      TranslatedText(MeaningOfException(code).zh) + ": " + QString::number(count);
    }
    set("exceptions", byCode.isEmpty() ? QStringLiteral("0") : QString::number(c.Exceptions()) + " (" + byCode.join("; ") + ")");
    set("echoes", QString::number(c.echoes));
    set("lateDropped", QString::number(c.lateDropped));
    set("outside", QString::number(c.outside));
    set("bytesSent", QString::number(c.bytesSent));
    set("bytesReceived", QString::number(c.bytesReceived));

    const auto& t = m_model.Times();
    const QString none = QStringLiteral("—");
    // With no response counted yet there is no minimum, mean or maximum, and a dash keeps that
    // apart from a real 0 ms.
    auto ms = [&t, &none](double value, int decimals) {
        return t.count == 0 ? none : QString::number(value, 'f', decimals) + " ms";
    };
    set("lastResponse", ms(t.last, 0));
    set("minResponse", ms(t.min, 0));
    set("meanResponse", ms(t.Mean(), 1));
    set("maxResponse", ms(t.max, 0));

    // The newest row stays in view while the user has not scrolled up.
    QScrollBar* bar = m_events->verticalScrollBar();
    // Must be read before the rows change: new rows raise the maximum, and a view that was at the
    // end would no longer look so. When all rows fit, both values are equal and the view counts as
    // at the end.
    const bool atEnd = bar->value() == bar->maximum();
    m_table->Refresh();
    if (atEnd) {
        m_events->scrollToBottom();
    }
}

void frmDiagnostics::cmdSave_Click() {
    // append is left false, so the dialog asks before replacing an existing file.
    const QString path = AskFileToSave(this, {tr("保存"), QStringLiteral("tvk58-diagnostics.csv"), tr("CSV 文件 (*.csv)")});
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    // Built after the dialog has closed, so it holds the events as they are then, and before the
    // open below truncates the file.
    const QByteArray csv = DiagnosticsEvents::Csv(m_model);
    // The tests run left to right and stop at the first failure. QFile buffers its writes, so the
    // flush is needed for an error such as a full disk to show here rather than after the check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(csv) != csv.size() || !file.flush()) {
        ShowMessage(this, tr("保存失败!") + "\r\n" + path + ": " + file.errorString(), QMessageBox::Warning);
    }
}

void frmDiagnostics::cmdClear_Click() {
    m_model.Clear();
    // Shows the restarted counters at once, without waiting for the next refresh.
    Refresh();
}

} // namespace tvk58
