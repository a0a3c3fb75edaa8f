// The trend window 实时曲线: the live temperature, module temperature and resistance against time,
// read at an interval through the main window's request path or taken from the module's
// automatic frames, with the statistics of the span shown, the settled mark 稳定, and the history
// saved as a picture or logged to CSV. Every sample is kept; only what is drawn is thinned.
#pragma once

#include "clock.h"
#include "trend_csv.h"
#include "trend_model.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateTimeAxis;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineSeries;
class QPushButton;
class QTimer;
class QValueAxis;

namespace tvk58 {

class frmMain;

class frmTrend : public QWidget {
    Q_OBJECT
  public:
    // Samples are timed by the main window's tick clock, read against the wall clock once here.
    frmTrend(frmMain& main, TickSource ticks, QWidget* parent = nullptr);

    trend::TrendModel& Model() { return m_model; }
    // The poll timer's tick: one read of each measurement, unless paused or following the
    // module's automatic frames; while reads are still queued, the round waits for them.
    void Poll();
    // Draws the span shown and its statistics now (also done shortly after new values).
    void Redraw();
    QTimer* PollTimer() const { return m_poll; }
    QChartView* ChartView() const { return m_view; }
    bool Paused() const;
    bool Stable() const;
    trend::StableRule StableRuleInForce() const { return m_stable; }
    // The span the chart shows, in milliseconds since the epoch.
    std::int64_t ShownFromMs() const { return m_shownFrom; }
    std::int64_t ShownToMs() const { return m_shownTo; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private slots:
    void main_ValueShown(std::uint16_t reg, double value, std::uint32_t at);
    void cmdPause_Click(bool paused);
    void cmdClear_Click();
    void cmdSavePicture_Click();
    void cmdCsv_Click(bool on);
    void TrendInterval_Changed(double seconds);
    void FollowAutoSend_Toggled(bool on);
    void TrendSpan_Changed(int index);

  private:
    // The sampling interval and the settled rule from the settings, each in its range.
    void ReadSettings();
    // The row above the chart: the sampling controls, then the buttons.
    QHBoxLayout* BuildControls();
    void BuildSampling();
    void BuildButtons();
    void WireControls();
    void BuildChart();
    QWidget* BuildStatistics();
    void ShowStatistics();
    std::int64_t EpochMs(std::uint32_t at);
    // Writes the samples not yet in the log, up to the one before `end`.
    void WriteLog(std::size_t end);
    void StopLog(const QString& why);

    frmMain& m_main;
    TickSource m_ticks;
    trend::TrendModel m_model;
    trend::TrendCsv m_csv;
    std::size_t m_logged = 0; // samples already in the log
    trend::StableRule m_stable;
    int m_intervalMs = 1000;
    bool m_roundDue = false; // a poll came while reads were still queued
    bool m_rounds = false;   // the samples come from rounds of reads, not automatic frames
    std::uint32_t m_roundAt = 0; // when the latest round's reads were asked
    std::uint32_t m_tick0 = 0;
    std::int64_t m_epoch0 = 0;
    std::int64_t m_shownFrom = 0;
    std::int64_t m_shownTo = 0;

    QTimer* m_poll = nullptr;
    QTimer* m_redraw = nullptr;
    QChart* m_chart = nullptr;
    QChartView* m_view = nullptr;
    QDateTimeAxis* m_axisTime = nullptr;
    QValueAxis* m_axisCelsius = nullptr;
    QValueAxis* m_axisOhm = nullptr;
    std::array<QLineSeries*, trend::kMeasures> m_series{};
    QDoubleSpinBox* m_TrendInterval = nullptr;
    QCheckBox* m_FollowAutoSend = nullptr;
    QComboBox* m_TrendSpan = nullptr;
    QPushButton* m_cmdPause = nullptr;
    QPushButton* m_cmdClear = nullptr;
    QPushButton* m_cmdSavePicture = nullptr;
    QPushButton* m_cmdCsv = nullptr;
    QLabel* m_lblStable = nullptr;
    QLabel* m_lblStatus = nullptr;
    std::map<QString, QLabel*> m_values; // statistics by object name
};

} // namespace tvk58
