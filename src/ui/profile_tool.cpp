/*
 * Saves a module's settings to a profile file, or loads such a file, compares it with the module
 * and writes what differs. A save reads the fields and then writes the file; a load goes through
 * reading, confirming, writing and reading back. Requests go out through the main window marked
 * with the Profile source, and their outcomes come back by its LineShown signal, where lineShown
 * counts them and starts the next step at the last one. m_phase decides how an outcome is taken,
 * and finish returns it to Idle.
 */
#include "profile_tool.h"

#include "files.h"
#include "frm_main.h"
#include "message_box.h"
#include "messages.h"
#include "qt_texts.h"
#include "reply_rule.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tvk58 {

namespace {

QString nameOf(const regs::RegisterRow& row) { return QString::fromUtf8(row.name.data(), qsizetype(row.name.size())); }

// A value as the profile keeps it: a list's Chinese entry by its English name.
QString keptText(const cli::FieldValue& value) {
    const auto kept = cli::KeptValue(value);
    return kept ? QString::fromStdString(*kept) : QStringLiteral("?");
}

// The settings the report says take effect after the module restarts; that is why the read-back
// can still use the station number the run began with.
bool lineSetting(const regs::RegisterRow& row) {
    return row.reg == module::kRegStation || row.reg == module::kRegBaud || row.reg == module::kRegParity ||
           row.reg == module::kRegStopBits;
}

QString names(const std::vector<const regs::RegisterRow*>& rows) {
    QStringList list;
    for (const auto* row : rows) {
        list << nameOf(*row);
    }
    // An empty list gives "-", so that a report never ends a label with nothing after it.
    return list.isEmpty() ? QStringLiteral("-") : list.join(QStringLiteral(", "));
}

} // namespace

frmProfile::frmProfile(const std::vector<Row>& rows, QWidget* parent) : QDialog(parent) {
    setObjectName("frmProfile");
    setWindowTitle(tr("载入配置"));
    m_table = new QTableWidget(int(rows.size()), 3, this);
    m_table->setObjectName("tblFields");
    m_table->setHorizontalHeaderLabels({tr("字段"), tr("模块值"), tr("配置文件值")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < int(rows.size()); ++i) {
        const Row& r = rows[std::size_t(i)];
        const QString cells[] = {nameOf(*r.row), r.module, r.profile};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            QFont font = item->font();
            // All three cells of a differing row are bold, so the rows that 确定 would write stand
            // out.
            font.setBold(r.differs);
            item->setFont(font);
            m_table->setItem(i, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_status = new QLabel(this);
    m_status->setObjectName("lblStatus");
    m_ok = new QPushButton(tr("确定"), this);
    m_ok->setObjectName("cmdOk");
    auto* cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName("cmdCancel");
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    resize(460, 420);
}

void frmProfile::SetStatus(const QString& text) { m_status->setText(text); }
QString frmProfile::Status() const { return m_status->text(); }

ProfileTool::ProfileTool(frmMain& window) : QObject(&window), m_window(window) {
    connect(&m_window, &frmMain::LineShown, this, &ProfileTool::lineShown);
    connect(&m_window, &frmMain::RunsStopped, this, [this] {
        // While the dialog waits for an answer every read has already been counted, so a stop has
        // nothing to end and the dialog stays open.
        if (Busy() && m_phase != Phase::Confirming) {
            finish(false, tr("已停止; 已写入: %1; 未写入: %2").arg(names(m_written), names(m_notWritten)));
        }
    });
}

// Takes the station and path for the whole run; when it refuses, both keep their former values.
bool ProfileTool::begin(const QString& path) {
    if (Busy() || !m_window.ToolPortOpen()) {
        return false;
    }
    const auto station = m_window.ToolStation();
    if (!station) {
        return false;
    }
    m_station = *station;
    m_path = path;
    return true;
}

// True means only that the run was begun. The result comes with Finished, and the file is not
// touched until every field has been read.
bool ProfileTool::Save(const QString& path) {
    if (!begin(path)) {
        return false;
    }
    readFields(cli::ProfileRows(), Phase::Saving);
    return true;
}

bool ProfileTool::Load(const QString& path) {
    // Checked ahead of the file, so that a load that cannot start shows no message about the
    // file's contents. begin checks again once the file has been parsed.
    if (Busy() || !m_window.ToolPortOpen()) {
        return false;
    }
    // The file as the command line reads it: a regular file of a bounded size, then the format;
    // what is wrong with it in the window's language.
    cli::SetEnglish(ChosenLanguage({}) == Language::English);
    QByteArray bytes;
    if (const cli::Result r = cli::ReadRegularFile(path, cli::kMaxProfileBytes, bytes); !r.ok()) {
        ShowMessage(&m_window, r.message, QMessageBox::Warning);
        return false;
    }
    cli::Profile profile;
    if (const cli::Result r = cli::ParseProfile(bytes, profile); !r.ok()) {
        ShowMessage(&m_window, tr("配置文件无效: %1").arg(r.message), QMessageBox::Warning);
        return false;
    }
    if (!begin(path)) {
        return false;
    }
    m_profile = std::move(profile);
    std::vector<const regs::RegisterRow*> rows;
    for (const auto& field : m_profile.fields) {
        // A field without a value is neither read, compared nor written. The later uses of
        // *field->value rest on this, as m_toWrite is filled only from fields that have one.
        if (field.value) {
            rows.push_back(field.row);
        }
    }
    readFields(rows, Phase::Reading);
    return true;
}

void ProfileTool::readFields(const std::vector<const regs::RegisterRow*>& rows, Phase phase) {
    m_phase = phase;
    m_rows = rows;
    m_outcomes = 0;
    // Reading back keeps the results of the writes, which fieldsRead still has to check. It must
    // also keep m_toWrite, because rows refers to that very list then.
    if (phase != Phase::ReadingBack) {
        m_values.clear();
        m_written.clear();
        m_notWritten.clear();
        m_toWrite.clear();
    }
    // With no request sent no answer would come to move the run on, so the next step is called
    // directly.
    if (rows.empty()) {
        fieldsRead();
        return;
    }
    for (const auto* row : rows) {
        m_window.SendToolRequest(m_window.FieldRead(m_station, *row, RequestSource::Profile));
    }
}

void ProfileTool::lineShown(const Request& request, const LineEvent& event) {
    // An echo or a late answer is not an outcome of its own; counting it would end the phase
    // before every request had been settled.
    if (request.source != RequestSource::Profile || m_phase == Phase::Idle || m_phase == Phase::Confirming ||
        event.kind == LineEvent::Kind::Echo || event.kind == LineEvent::Kind::Late) {
        return;
    }
    if (m_phase == Phase::Writing) {
        if (!request.write || m_outcomes >= m_toWrite.size()) {
            return; // the read that tells whether the adapter echoes, before a write
        }
        // The row is found by position, so outcomes must come in the order the writes were sent.
        // With three writes and no answer to the second, m_written gets the first and third,
        // m_notWritten the second, and the third outcome starts the read-back of all three.
        const regs::RegisterRow* row = m_toWrite[m_outcomes++];
        (event.kind == LineEvent::Kind::Answer ? m_written : m_notWritten).push_back(row);
        if (m_outcomes == m_toWrite.size()) {
            readFields(m_toWrite, Phase::ReadingBack);
        }
        return;
    }
    if (request.write || !request.row) {
        return;
    }
    if (event.kind != LineEvent::Kind::Answer) {
        // A setting that cannot be read makes no profile and no comparison: the run ends here.
        m_window.Requests().Drop(RequestSource::Profile);
        finish(false, tr("读取 %1 失败, 已停止; 已写入: %2; 未写入: %3")
                          .arg(nameOf(*request.row), names(m_written), names(m_notWritten)));
        return;
    }
    // Keyed by the row's address, as are the searches in m_profile.fields, so a request must carry
    // the same row pointer as the list it came from.
    m_values[request.row] = cli::DecodeField(*request.row, RegisterOfAnswer(event.bytes, request.index));
    if (++m_outcomes == m_rows.size()) {
        fieldsRead();
    }
}

void ProfileTool::fieldsRead() {
    if (m_phase == Phase::Saving) {
        std::vector<cli::FieldValue> values;
        for (const auto* row : m_rows) {
            values.push_back(m_values[row]);
        }
        const cli::Profile profile =
            cli::ProfileOf(values, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        // QSaveFile writes to a temporary file and replaces the target at commit, so a failure
        // before that leaves an existing profile as it was.
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(cli::ProfileBytes(profile)) < 0 || !file.commit()) {
            finish(false, tr("无法写入配置文件 %1").arg(m_path));
            return;
        }
        finish(true, tr("配置已保存到 %1 (%2 项)").arg(m_path).arg(profile.fields.size()));
        return;
    }
    if (m_phase == Phase::ReadingBack) {
        std::vector<const regs::RegisterRow*> written;
        // An answer to a write is not enough: a row stays in m_written only if its value reads
        // back the same as the profile's. The writes that failed are already in m_notWritten and
        // are not looked at again.
        for (const auto* row : m_written) {
            const auto& back = m_values[row];
            const auto wanted = std::find_if(m_profile.fields.begin(), m_profile.fields.end(),
                                             [row](const cli::ProfileField& f) { return f.row == row; });
            if (back.Text() && wanted != m_profile.fields.end() && cli::SameValue(*row, *back.Text(), *wanted->value)) {
                written.push_back(row);
            } else {
                m_notWritten.push_back(row); // read back otherwise than the profile says
            }
        }
        m_written = written;
        const bool line = std::any_of(m_written.begin(), m_written.end(), [](const auto* r) { return lineSetting(*r); });
        QString report = tr("已写入: %1; 未写入: %2").arg(names(m_written), names(m_notWritten));
        if (line) {
            report += tr("; 通信参数在模块重启后生效");
        }
        finish(m_notWritten.empty(), report);
        return;
    }
    // Reading for a load: the comparison, and 确定 to write what differs.
    std::vector<frmProfile::Row> rows;
    for (const auto& field : m_profile.fields) {
        if (!field.value) {
            continue;
        }
        const auto& current = m_values[field.row];
        // A module value that has no text counts as different, so it is offered for writing too.
        const bool differs = !current.Text() || !cli::SameValue(*field.row, *current.Text(), *field.value);
        rows.push_back({field.row, keptText(current), QString::fromStdString(*field.value), differs});
        if (differs) {
            m_toWrite.push_back(field.row);
        }
    }
    m_phase = Phase::Confirming;
    m_dialog = new frmProfile(rows, &m_window);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->SetStatus(m_toWrite.empty() ? tr("模块与配置文件一致") : tr("%1 项不同, 按确定写入").arg(m_toWrite.size()));
    connect(m_dialog, &QDialog::accepted, this, &ProfileTool::confirmed);
    connect(m_dialog, &QDialog::rejected, this, [this] { finish(true, tr("未写入任何配置")); });
    // open() returns at once; the run goes on in confirmed, or ends in the rejected handler with
    // nothing written.
    m_dialog->open();
}

void ProfileTool::confirmed() {
    if (m_toWrite.empty()) {
        finish(true, tr("模块与配置文件一致, 未写入"));
        return;
    }
    m_phase = Phase::Writing;
    // The count still stands at the number of fields read; left there, lineShown would drop
    // outcomes of the writes as beyond the end of m_toWrite.
    m_outcomes = 0;
    for (const auto* row : m_toWrite) {
        const auto field = std::find_if(m_profile.fields.begin(), m_profile.fields.end(),
                                        [row](const cli::ProfileField& f) { return f.row == row; });
        std::uint16_t word = 0;
        (void)cli::EncodeSetting(*row, *field->value, word); // checked when the profile was read
        Request request;
        // Register and value go high byte first: register 0x0102 with the word 0x00C8 gives 01 02
        // 00 C8 after the station and function code, and the CRC follows.
        request.frame = AppendCRC(Bytes{m_station, module::kFnWriteSingle, std::uint8_t(row->reg >> 8),
                                        std::uint8_t(row->reg), std::uint8_t(word >> 8), std::uint8_t(word)});
        request.source = RequestSource::Profile;
        request.row = row;
        // lineShown counts only requests with this mark while writing, and passes over them while
        // reading.
        request.write = true;
        m_window.SendToolRequest(std::move(request));
    }
}

void ProfileTool::finish(bool ok, const QString& report) {
    // Set before the report and the signal, so that any line still arriving for this run is
    // ignored.
    m_phase = Phase::Idle;
    m_report = report;
    m_window.ShowMonitor(report, ok ? Monitor::Kind::Note : Monitor::Kind::Problem);
    emit Finished(ok);
}

} // namespace tvk58
