// 站号扫描 (the monitor's menu): asks every station of a range, at the open port's settings, for
// its ID and speed registers, and lists each that answers; progress shown, 停止 or Esc ends it
// after the request on the line. What a station's answers mean is the bus scan's (bus_scan.h).
#pragma once

#include "bus_scan.h"
#include "request_queue.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace tvk58 {

class frmMain;

class frmScan : public QWidget {
    Q_OBJECT
public:
    frmScan(frmMain& main, QWidget* parent);

    QTableWidget* Table() const { return m_table; }
    QString Status() const;
    bool Running() const { return m_scan.has_value(); }
    const std::vector<scan::StationResult>& Found() const { return m_found; }

protected:
    // Esc (or closing) ends a scan that runs first, and closes the window once none runs.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void cmdScan_Click();
    void cmdStop_Click();

private:
    void askStation(std::uint8_t station);
    void sendDue();
    void lineShown(const Request& request, const LineEvent& event);
    void lineStray(const Request& request, const LineEvent& event);
    bool ours(const Request& request) const;
    void stationDone();
    void finish(const QString& status);
    void addRow(const scan::StationResult& result);

    frmMain& m_main;
    QLineEdit* m_range = nullptr;
    QPushButton* m_cmdScan = nullptr;
    QPushButton* m_cmdStop = nullptr;
    QProgressBar* m_progress = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
    scan::StationRange m_asked;
    std::optional<scan::StationScan> m_scan;
    std::size_t m_sent = 0; // reads of m_scan's plan on their way
    std::vector<scan::StationResult> m_found;
};

} // namespace tvk58
