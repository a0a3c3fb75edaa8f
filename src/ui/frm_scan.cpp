/*
 * Asks the stations of a range one after another and lists those that answer. A click starts with
 * askStation, which sets up m_scan for one station, and sendDue queues the reads its plan holds.
 * Each outcome returns through the main window's signals, is fed to m_scan, and leads either to
 * further reads or to stationDone, which moves on to the next station. There is no loop over the
 * stations: between outcomes control is back in the event loop, so the window stays usable. m_scan
 * doubles as the sign that a scan runs, and finish clears it.
 */
#include "frm_scan.h"

#include "frm_main.h"
#include "message_box.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

namespace tvk58 {

frmScan::frmScan(frmMain& main, QWidget* parent) : QWidget(parent, Qt::Window), m_main(main) {
    setObjectName("frmScan");
    setWindowTitle(tr("站号扫描"));
    auto* rangeLabel = new QLabel(tr("站号范围:"), this);
    m_range = new QLineEdit(QStringLiteral("1-247"), this);
    m_range->setObjectName("txtRange");
    m_cmdScan = new QPushButton(tr("开始扫描"), this);
    m_cmdScan->setObjectName("cmdScan");
    m_cmdStop = new QPushButton(tr("停止"), this);
    m_cmdStop->setObjectName("cmdStop");
    m_cmdStop->setEnabled(false);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName("prgScan");
    m_progress->setValue(0);
    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName("tblStations");
    m_table->setHorizontalHeaderLabels({tr("站号"), tr("ID"), tr("波特率"), tr("结果")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_status = new QLabel(this);
    m_status->setObjectName("lblStatus");
    auto* layout = new QGridLayout(this);
    layout->addWidget(rangeLabel, 0, 0);
    layout->addWidget(m_range, 0, 1);
    layout->addWidget(m_cmdScan, 0, 2);
    layout->addWidget(m_cmdStop, 0, 3);
    layout->addWidget(m_progress, 1, 0, 1, 4);
    layout->addWidget(m_table, 2, 0, 1, 4);
    layout->addWidget(m_status, 3, 0, 1, 4);
    resize(460, 360);
    connect(m_cmdScan, &QPushButton::clicked, this, &frmScan::cmdScan_Click);
    connect(m_cmdStop, &QPushButton::clicked, this, &frmScan::cmdStop_Click);
    connect(&m_main, &frmMain::LineShown, this, &frmScan::lineShown);
    connect(&m_main, &frmMain::LineStray, this, &frmScan::lineStray);
    // The scan ends here, not in the stop button's handler. The signal can also come when no scan
    // runs, hence the test. The progress value counts completed stations, so the one being asked
    // is left out of the number.
    connect(&m_main, &frmMain::RunsStopped, this, [this] {
        if (Running()) {
            finish(tr("已停止: 扫描了 %1 个站号, 找到 %2 个").arg(m_progress->value()).arg(m_found.size()));
        }
    });
}

QString frmScan::Status() const { return m_status->text(); }

void frmScan::cmdScan_Click() {
    if (Running()) {
        return;
    }
    // Range and port are both checked before anything is cleared, so a refused start leaves the
    // former results in view.
    const auto range = scan::ParseRange(m_range->text().toStdString());
    if (!range) {
        ShowMessage(this, tr("站号范围应为 1~247, 如 1-247 或 7"), QMessageBox::Information);
        return;
    }
    if (!m_main.ToolPortOpen()) {
        return;
    }
    m_asked = *range;
    m_found.clear();
    m_table->setRowCount(0);
    m_progress->setRange(0, m_asked.Count());
    m_progress->setValue(0);
    m_cmdScan->setEnabled(false);
    m_cmdStop->setEnabled(true);
    m_status->setText(tr("正在扫描…"));
    askStation(m_asked.first);
}

void frmScan::cmdStop_Click() { m_main.Stop(); }

// The close is refused while a scan runs, so the window is still there to show how it ended; the
// user closes it again afterwards.
void frmScan::closeEvent(QCloseEvent* event) {
    if (Running()) {
        m_main.Stop();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Replaces the former station's scan. m_sent counts into the plan of m_scan, so the two have to be
// reset together.
void frmScan::askStation(std::uint8_t station) {
    m_scan.emplace(station);
    m_sent = 0;
    sendDue();
}

// Called for a new station and after each outcome that leaves it unfinished. m_sent keeps reads
// from going out twice: if an answer makes a plan of 1 read into 2, only index 1 is sent.
void frmScan::sendDue() {
    // The plan grows with the answers (bus_scan.h): each read goes out as it appears.
    for (; m_sent < m_scan->Reads().size(); ++m_sent) {
        Request request;
        request.frame = scan::ScanRequest(m_scan->Station(), m_scan->Reads()[m_sent]);
        request.source = RequestSource::Scan;
        // Comes back with the outcome and tells m_scan which read of the plan it belongs to.
        request.index = m_sent;
        request.block = true;
        m_main.SendToolRequest(std::move(request));
    }
}

// The index starts at 0 for every station, so the station byte is needed to tell an outcome of a
// former station from one of this. Without a running scan this is false, which keeps the handlers
// from reaching into an empty m_scan.
bool frmScan::ours(const Request& request) const {
    return m_scan && request.source == RequestSource::Scan && !request.frame.empty() &&
           request.frame[0] == m_scan->Station();
}

void frmScan::lineShown(const Request& request, const LineEvent& event) {
    if (!ours(request)) {
        return;
    }
    switch (event.kind) {
    case LineEvent::Kind::Answer:
        m_scan->Answer(request.index, event.bytes);
        break;
    case LineEvent::Kind::Exception:
        // Bytes that yield no exception pass on the code of a default ModbusException, so the read
        // still gets an outcome.
        m_scan->Exception(request.index, ExceptionOf(event.bytes).value_or(ModbusException{}).code);
        break;
    case LineEvent::Kind::TimedOut:
        m_scan->TimedOut(request.index);
        break;
    // Not tied to one read of the plan: it marks the station as a whole.
    case LineEvent::Kind::Late:
        m_scan->Garbled();
        break;
    default:
        return;
    }
    // stationDone replaces or clears m_scan, so nothing after it here may use the former scan.
    if (m_scan->Done()) {
        stationDone();
    } else {
        sendDue();
    }
}

void frmScan::lineStray(const Request& request, const LineEvent& event) {
    // Bytes that make no frame, or a second frame of the answer's shape, while a station's read
    // was on the line: more than one talker there.
    if (!ours(request)) {
        return;
    }
    const auto& reads = m_scan->Reads();
    // The index is checked before it is used on the plan. This only marks the station; going on to
    // the next read is left to lineShown, when the read's own outcome arrives.
    if (event.kind == LineEvent::Kind::Junk ||
        (request.index < reads.size() && scan::AnswerShape(event.bytes, m_scan->Station(), reads[request.index]))) {
        m_scan->Garbled();
    }
}

void frmScan::stationDone() {
    // Held as a copy, because askStation below replaces the scan it came from.
    const scan::StationResult result = m_scan->Result();
    if (result.verdict != scan::Verdict::Silent) {
        m_found.push_back(result);
        addRow(result);
    }
    // Silent stations count as progress too, though they get no row.
    m_progress->setValue(m_progress->value() + 1);
    // Compared before the step to the next station: for 1-247, station 7 leads to 8 and 247 ends
    // the scan. A range of one station ends after its first result.
    if (result.station >= m_asked.last) {
        finish(tr("扫描完成: %1 个站号, 找到 %2 个").arg(m_asked.Count()).arg(m_found.size()));
        return;
    }
    askStation(std::uint8_t(result.station + 1));
}

void frmScan::addRow(const scan::StationResult& result) {
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    QString verdict;
    switch (result.verdict) {
    case scan::Verdict::Module:
        verdict = tr("模块");
        break;
    case scan::Verdict::Exception:
        verdict = tr("异常应答");
        break;
    case scan::Verdict::Collision:
        verdict = tr("冲突: 多个应答或乱码");
        break;
    // stationDone lets no silent station through to here; the case only completes the switch.
    case scan::Verdict::Silent:
        break;
    }
    // Upper case is wanted for the digits but not for the prefix: ID 26 goes from 0x001a to 0X001A
    // and then to 0x001A. A speed register without a known bit rate is shown as its raw number
    // behind a question mark, and one that was not read leaves the cell empty.
    const QString cells[] = {
        QString::number(result.station),
        result.id ? QStringLiteral("0x%1").arg(*result.id, 4, 16, QChar('0')).toUpper().replace("0X", "0x") : QString(),
        result.bitsPerSecond ? QString::number(result.bitsPerSecond)
                             : (result.speed ? QStringLiteral("? (%1)").arg(*result.speed) : QString()),
        verdict};
    for (int c = 0; c < 4; ++c) {
        m_table->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
}

// Clearing m_scan makes Running false, which allows a new scan and the closing of the window. The
// rows and m_found stay until the next start.
void frmScan::finish(const QString& status) {
    m_scan.reset();
    m_cmdScan->setEnabled(true);
    m_cmdStop->setEnabled(false);
    m_status->setText(status);
}

} // namespace tvk58
