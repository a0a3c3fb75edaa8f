// 保存配置… and 载入配置…: the window's profiles, in the command line's format. Every read and write
// goes through the window's request queue, so echo, automatic frames and the reply window apply.
// A save reads the hardware ID and every setting and writes the file; a load reads the profile,
// reads the module, shows each field's module value beside the profile's in frmProfile, writes
// only what differs after 确定, reads every field back and says what was written and what not.
#pragma once

#include "profile.h"
#include "request_queue.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tvk58 {

class frmMain;

// The fields of a profile beside the module's values; 确定 writes those that differ.
class frmProfile : public QDialog {
    Q_OBJECT
public:
    struct Row {
        const regs::RegisterRow* row = nullptr;
        QString module;
        QString profile;
        bool differs = false;
    };
    frmProfile(const std::vector<Row>& rows, QWidget* parent);
    QTableWidget* Table() const { return m_table; }
    QPushButton* OkButton() const { return m_ok; }
    void SetStatus(const QString& text);
    QString Status() const;

private:
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_ok = nullptr;
};

class ProfileTool : public QObject {
    Q_OBJECT
public:
    explicit ProfileTool(frmMain& window);

    // Starts reading the module for a profile written to path; false (said in a box or the
    // monitor) when it cannot start.
    bool Save(const QString& path);
    // Reads the profile at path (a refused file is said in a box) and starts reading the module.
    bool Load(const QString& path);
    // The comparison of the load in progress, once the module has been read.
    frmProfile* Dialog() const { return m_dialog; }
    bool Busy() const { return m_phase != Phase::Idle; }
    // The last run's report, as the monitor shows it.
    QString Report() const { return m_report; }

signals:
    void Finished(bool ok);

private:
    enum class Phase : std::uint8_t { Idle, Saving, Reading, Confirming, Writing, ReadingBack };
    void lineShown(const Request& request, const LineEvent& event);
    void readFields(const std::vector<const regs::RegisterRow*>& rows, Phase phase);
    void fieldsRead();
    void confirmed();
    void finish(bool ok, const QString& report);
    // The port open and the station valid (each said in a box when not), and no run going.
    bool begin(const QString& path);

    frmMain& m_window;
    Phase m_phase = Phase::Idle;
    std::uint8_t m_station = 0;
    QString m_path;
    cli::Profile m_profile;
    std::vector<const regs::RegisterRow*> m_rows;       // read in this phase, in order
    std::map<const regs::RegisterRow*, cli::FieldValue> m_values;
    std::size_t m_outcomes = 0;                         // reads or writes of this phase told
    std::vector<const regs::RegisterRow*> m_toWrite;
    std::vector<const regs::RegisterRow*> m_written;
    std::vector<const regs::RegisterRow*> m_notWritten;
    QPointer<frmProfile> m_dialog;
    QString m_report;
};

} // namespace tvk58
