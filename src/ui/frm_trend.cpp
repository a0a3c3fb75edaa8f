/*
 * Records three readings of the module over time and shows them as curves with statistics, and in
 * a CSV file if wanted. Poll asks for them in rounds, but every value arrives through the main
 * window's ValueShown signal, whoever asked for it. main_ValueShown gives it a wall-clock time,
 * adds it to m_model, feeds the log and starts a short timer that ends in Redraw. Redraw sets the
 * shown time range, and ShowStatistics then works on that same range. m_roundDue and m_rounds link
 * Poll with main_ValueShown: one marks a round still owed, the other decides how values are
 * grouped into samples.
 */
#include "frm_trend.h"

#include "file_dialog.h"
#include "frm_main.h"
#include "message_box.h"
#include "module.h"
#include "settings.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tvk58 {

using trend::Measure;

namespace {

// Both the stored interval and the spin box are held to these limits.
constexpr int kIntervalAtLeastMs = 500;
constexpr int kIntervalAtMostMs = 60000;
constexpr int kDefaultIntervalMs = 1000;
// New values are drawn together, a few times a second at most, however fast they come.
constexpr int kRedrawAfterMs = 200;
// The tick clock is read against the wall clock anew well before its 32 bits could wrap.
constexpr std::uint32_t kReanchorTicks = 1u << 30;
// Before the chart has a size, a window's width of columns.
constexpr int kColumnsUnsized = 1000;

// Ties a measure to its register and its display. The number of the measure is also used as index
// into m_series and the name lists and as row in the statistics grid, so those must follow the
// order of Measure, not of this table.
struct Shown {
    Measure measure;
    std::uint16_t reg;
    const char* name; // in object names
    int decimals;     // of a reading; the mean shows one more, the deviation two
};
// The order here is the order in which a round asks for the registers.
constexpr Shown kShown[] = {
    {Measure::Temperature, module::kRegTemperature, "Temperature", 1},
    {Measure::ModuleTemperature, module::kRegModuleTemperature, "ModuleTemperature", 1},
    {Measure::Resistance, module::kRegResistance, "Resistance", 0},
};

// The spans the chart can show, newest at the right; 0 is the whole history.
constexpr std::int64_t kSpansMs[] = {0, 60'000, 600'000, 3'600'000};

// kColumns is the number of columns. The order must match the names in valueName and the headings
// in BuildStatistics.
enum Column { kNow, kMin, kMax, kMean, kDeviation, kCount, kColumns };

// Builds names such as statTemperatureNow. They serve as object names and as the keys of m_values,
// so the code that creates the labels and the code that fills them must both go through here.
QString valueName(const Shown& s, Column c) {
    static const char* const columns[] = {"Now", "Min", "Max", "Mean", "Deviation", "Count"};
    return QStringLiteral("stat%1%2").arg(QLatin1String(s.name), QLatin1String(columns[c]));
}

} // namespace

// The tick and the wall-clock time taken here form one anchor, from which EpochMs works out the
// time of every value.
frmTrend::frmTrend(frmMain& main, TickSource ticks, QWidget* parent)
    : QWidget(parent, Qt::Window), m_main(main), m_ticks(ticks), m_tick0(m_ticks()),
      m_epoch0(QDateTime::currentMSecsSinceEpoch()) {
    setObjectName("frmTrend");
    setWindowTitle(tr("实时曲线"));
    setAccessibleName(tr("实时曲线"));
    resize(980, 640);

    // Comes first because the controls and the tooltip in BuildStatistics show the values read
    // here.
    ReadSettings();
    QHBoxLayout* controls = BuildControls();
    BuildChart();
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName("lblStatus");
    auto* all = new QVBoxLayout(this);
    all->addLayout(controls);
    all->addWidget(m_view, 1);
    all->addWidget(BuildStatistics());
    all->addWidget(m_lblStatus);

    m_poll = new QTimer(this);
    // The interval is the samples' rhythm: a coarse timer may move each tick by 5 % of it.
    m_poll->setTimerType(Qt::PreciseTimer);
    m_poll->setInterval(m_intervalMs);
    m_redraw = new QTimer(this);
    m_redraw->setSingleShot(true);
    m_redraw->setInterval(kRedrawAfterMs);
    // The signals are connected only now that the controls hold their stored values; earlier,
    // filling them would run the handlers and write the settings back. The polling timer is not
    // started here but in showEvent.
    WireControls();
    Redraw();
}

void frmTrend::ReadSettings() {
    const int interval = GetSettingInt("Config", "TrendInterval", kDefaultIntervalMs);
    // An interval out of range falls back to the default, not to the nearest limit: 100 becomes
    // 1000, not 500.
    m_intervalMs = interval >= kIntervalAtLeastMs && interval <= kIntervalAtMostMs
                       ? interval
                       : kDefaultIntervalMs;
    const double tolerance = GetSettingDouble("Config", "StableTolerance", m_stable.tolerance);
    const int seconds = GetSettingInt("Config", "StableSeconds", int(m_stable.spanMs / 1000));
    // Zero or negative settings leave the built-in criterion in force.
    m_stable.tolerance = tolerance > 0 ? tolerance : m_stable.tolerance;
    m_stable.spanMs = seconds > 0 ? std::int64_t(seconds) * 1000 : m_stable.spanMs;
}

QHBoxLayout* frmTrend::BuildControls() {
    // The widgets must exist before the layout and the label buddies below refer to them.
    BuildSampling();
    BuildButtons();
    auto* controls = new QHBoxLayout;
    auto* intervalLabel = new QLabel(tr("采样间隔:"), this);
    intervalLabel->setBuddy(m_TrendInterval);
    auto* spanLabel = new QLabel(tr("显示范围:"), this);
    spanLabel->setBuddy(m_TrendSpan);
    controls->addWidget(intervalLabel);
    controls->addWidget(m_TrendInterval);
    controls->addWidget(m_FollowAutoSend);
    controls->addSpacing(16);
    controls->addWidget(spanLabel);
    controls->addWidget(m_TrendSpan);
    controls->addStretch();
    for (QPushButton* b : {m_cmdPause, m_cmdClear, m_cmdSavePicture, m_cmdCsv}) {
        controls->addWidget(b);
    }
    return controls;
}

void frmTrend::BuildSampling() {
    m_TrendInterval = new QDoubleSpinBox(this);
    m_TrendInterval->setObjectName("TrendInterval");
    m_TrendInterval->setAccessibleName(tr("采样间隔"));
    m_TrendInterval->setRange(kIntervalAtLeastMs / 1000.0, kIntervalAtMostMs / 1000.0);
    m_TrendInterval->setSingleStep(0.5);
    m_TrendInterval->setDecimals(1);
    m_TrendInterval->setSuffix(" s");
    // The box shows seconds with one decimal while m_intervalMs keeps its milliseconds: a stored
    // 1230 shows as 1.2, and the timer still runs at 1230 until the user changes the box.
    m_TrendInterval->setValue(m_intervalMs / 1000.0);
    m_FollowAutoSend = new QCheckBox(tr("跟随自动发送"), this);
    m_FollowAutoSend->setObjectName("FollowAutoSend");
    m_FollowAutoSend->setToolTip(tr("不再定时读取, 只记录模块自动发送的数据"));
    m_FollowAutoSend->setChecked(GetSettingInt("Config", "TrendFollowAutoSend", 0) != 0);
    m_TrendSpan = new QComboBox(this);
    m_TrendSpan->setObjectName("TrendSpan");
    m_TrendSpan->setAccessibleName(tr("显示范围"));
    // The entries must stay in step with kSpansMs, which is read by the same index. That index is
    // also what the settings keep, so a changed order would give stored choices another meaning.
    m_TrendSpan->addItems({tr("全部"), tr("最近 1 分钟"), tr("最近 10 分钟"), tr("最近 1 小时")});
    const int span = GetSettingInt("Config", "TrendSpan", 0);
    m_TrendSpan->setCurrentIndex(span >= 0 && span < m_TrendSpan->count() ? span : 0);
}

void frmTrend::BuildButtons() {
    m_cmdPause = new QPushButton(tr("暂停"), this);
    m_cmdPause->setObjectName("cmdPause");
    // The checked state of this button is the pause itself; Paused reads it and no other flag is
    // kept.
    m_cmdPause->setCheckable(true);
    m_cmdClear = new QPushButton(tr("清除"), this);
    m_cmdClear->setObjectName("cmdClear");
    m_cmdClear->setAccessibleDescription(tr("清除全部样本, 曲线重新开始"));
    m_cmdSavePicture = new QPushButton(tr("保存图片"), this);
    m_cmdSavePicture->setObjectName("cmdSavePicture");
    m_cmdSavePicture->setAccessibleDescription(tr("把曲线窗口保存为 PNG 图片"));
    m_cmdCsv = new QPushButton(tr("记录到 CSV"), this);
    m_cmdCsv->setObjectName("cmdCsv");
    m_cmdCsv->setCheckable(true);
    m_cmdCsv->setAccessibleDescription(tr("把全部样本和此后的每个样本写入 CSV 文件"));
}

void frmTrend::WireControls() {
    connect(m_poll, &QTimer::timeout, this, &frmTrend::Poll);
    connect(m_redraw, &QTimer::timeout, this, &frmTrend::Redraw);
    connect(&m_main, &frmMain::ValueShown, this, &frmTrend::main_ValueShown);
    connect(m_cmdPause, &QPushButton::toggled, this, &frmTrend::cmdPause_Click);
    connect(m_cmdClear, &QPushButton::clicked, this, &frmTrend::cmdClear_Click);
    connect(m_cmdSavePicture, &QPushButton::clicked, this, &frmTrend::cmdSavePicture_Click);
    // clicked, unlike toggled, is not emitted by setChecked. So StopLog and a refused file can
    // release the button without running cmdCsv_Click again.
    connect(m_cmdCsv, &QPushButton::clicked, this, &frmTrend::cmdCsv_Click);
    connect(m_TrendInterval, &QDoubleSpinBox::valueChanged, this, &frmTrend::TrendInterval_Changed);
    connect(m_FollowAutoSend, &QCheckBox::toggled, this, &frmTrend::FollowAutoSend_Toggled);
    connect(m_TrendSpan, &QComboBox::currentIndexChanged, this, &frmTrend::TrendSpan_Changed);
}

void frmTrend::BuildChart() {
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_axisTime = new QDateTimeAxis(m_chart);
    m_axisTime->setFormat("HH:mm:ss");
    m_axisTime->setTitleText(tr("时间"));
    m_axisCelsius = new QValueAxis(m_chart);
    m_axisCelsius->setTitleText(tr("温度 (°C)"));
    m_axisOhm = new QValueAxis(m_chart);
    // The resistance as the window shows it, the register's own number.
    m_axisOhm->setTitleText(tr("电阻值"));
    // Qt wants an axis and a series added to the chart before the one is attached to the other, so
    // the axes go in ahead of the loop.
    m_chart->addAxis(m_axisTime, Qt::AlignBottom);
    m_chart->addAxis(m_axisCelsius, Qt::AlignLeft);
    m_chart->addAxis(m_axisOhm, Qt::AlignRight);
    const QString names[] = {tr("实时温度"), tr("模块温度"), tr("电阻值")};
    for (const Shown& s : kShown) {
        auto* series = new QLineSeries(m_chart);
        series->setName(names[std::size_t(s.measure)]);
        m_chart->addSeries(series);
        series->attachAxis(m_axisTime);
        // Both temperatures share the left axis; resistance has its own on the right, as its
        // numbers are on another scale.
        series->attachAxis(s.measure == Measure::Resistance ? m_axisOhm : m_axisCelsius);
        m_series[std::size_t(s.measure)] = series;
    }
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName("chtTrend");
    m_view->setAccessibleName(tr("实时曲线"));
    m_view->setRenderHint(QPainter::Antialiasing, false);
}

QWidget* frmTrend::BuildStatistics() {
    auto* box = new QGroupBox(tr("显示范围内的统计"), this);
    box->setObjectName("fraStatistics");
    auto* grid = new QGridLayout(box);
    const QString heads[kColumns] = {tr("当前"), tr("最小"),   tr("最大"),
                                     tr("平均"), tr("标准差"), tr("样本数")};
    for (int c = 0; c < kColumns; ++c) {
        grid->addWidget(new QLabel(heads[c], box), 0, c + 1, Qt::AlignRight);
    }
    const QString names[] = {tr("实时温度 (°C)"), tr("模块温度 (°C)"), tr("电阻值")};
    for (const Shown& s : kShown) {
        // Row 0 holds the headings.
        const int row = int(s.measure) + 1;
        grid->addWidget(new QLabel(names[std::size_t(s.measure)], box), row, 0);
        for (int c = 0; c < kColumns; ++c) {
            auto* value = new QLabel(box);
            value->setObjectName(valueName(s, Column(c)));
            value->setAccessibleName(names[std::size_t(s.measure)] + " " + heads[c]);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            value->setMinimumWidth(80);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(value, row, c + 1, Qt::AlignRight);
            m_values[value->objectName()] = value;
        }
    }
    m_lblStable = new QLabel(box);
    m_lblStable->setObjectName("lblStable");
    m_lblStable->setAlignment(Qt::AlignCenter);
    m_lblStable->setMinimumWidth(90);
    // The text is made once, from the criterion that ReadSettings left in m_stable.
    m_lblStable->setToolTip(tr("实时温度在最近 %1 s 内保持在 ±%2 °C 以内")
                                .arg(m_stable.spanMs / 1000)
                                .arg(m_stable.tolerance));
    // Spans the three rows of readings, in a column of its own that takes the spare width.
    grid->addWidget(m_lblStable, 1, kColumns + 1, 3, 1);
    grid->setColumnStretch(kColumns + 1, 1);
    return box;
}

bool frmTrend::Paused() const {
    return m_cmdPause->isChecked();
}

bool frmTrend::Stable() const {
    return m_model.Stable(m_stable);
}

// The first round goes out one interval after showing, not at once. Redraw brings in what arrived
// while the window was hidden.
void frmTrend::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_poll->start();
    Redraw();
}

void frmTrend::closeEvent(QCloseEvent* event) {
    // A closed window asks nothing of the line; what it holds stays for its next opening.
    m_poll->stop();
    QWidget::closeEvent(event);
}

void frmTrend::Poll() {
    // With m_rounds false, main_ValueShown groups values by the sampling interval instead of by
    // round.
    if (Paused() || m_FollowAutoSend->isChecked()) {
        m_roundDue = false;
        m_rounds = false;
        return;
    }
    // A round waits while one of its reads still waits or awaits its answer, and goes out once
    // they are done: on a slow line the reads come as fast as it answers, never piling up.
    m_roundDue = m_main.Requests().Waiting(RequestSource::Poller);
    // The owed round does not wait for the next tick: main_ValueShown calls Poll again when the
    // last read is done. With an interval of 500 ms and reads that take 700 ms, the tick at 500 is
    // owed and the round starts at about 700.
    if (m_roundDue) {
        return;
    }
    m_rounds = true;
    // Taken before the reads are queued, so that no answer to them can carry an earlier time than
    // the round.
    m_roundAt = m_ticks();
    for (const Shown& s : kShown) {
        m_main.RequestRead(s.reg, RequestSource::Poller);
    }
}

// Converts a tick to wall-clock milliseconds. The unsigned difference holds across a wrap of the
// tick counter, and the signed one lets a tick slightly older than the anchor count backwards: 5
// ticks before m_tick0 gives m_epoch0 - 5.
std::int64_t frmTrend::EpochMs(std::uint32_t at) {
    // After 2^30 ticks, about 12 days, the anchor moves up by the ticks gone by, long before the
    // signed difference could overflow. The upper bound leaves out ticks older than the anchor,
    // whose unsigned difference is 2^31 or more. The system clock is not read again, so setting it
    // does not bend the time axis.
    if (at - m_tick0 >= kReanchorTicks && at - m_tick0 < 2 * kReanchorTicks) {
        m_epoch0 += std::int64_t(at - m_tick0);
        m_tick0 = at;
    }
    return m_epoch0 + std::int32_t(at - m_tick0);
}

void frmTrend::main_ValueShown(std::uint16_t reg, double value, std::uint32_t at) {
    // Values that come during a pause are dropped for good: neither the chart nor the log gets
    // them later.
    if (Paused()) {
        return;
    }
    const auto shown = std::find_if(std::begin(kShown), std::end(kShown),
                                    [reg](const Shown& s) { return s.reg == reg; });
    // The main window reports other registers too.
    if (shown == std::end(kShown)) {
        return;
    }
    const std::int64_t ms = EpochMs(at);
    // The time within which the model may join a value to its newest sample. The interval applies
    // to values that come without rounds, such as those the module sends by itself.
    std::int64_t join = m_intervalMs;
    if (m_rounds) {
        // A round's values make its row however long its reads take: the first that came after
        // the round began begins the row, the others join it; a measurement that came twice
        // begins another.
        const std::int64_t roundMs = EpochMs(m_roundAt);
        // 0 begins a new row and the maximum joins at any distance. With a round begun at 10000
        // and the last row at 9040, a value at 10020 begins a row; one at 10060 then finds the
        // last row inside the round and joins it.
        join = ms >= roundMs && (m_model.Empty() || m_model.LastMs() < roundMs)
                   ? 0
                   : std::numeric_limits<std::int64_t>::max();
    }
    // A new sample means the one before it is complete. The newest is held back from the log,
    // since it can still take further values.
    if (m_model.Add(shown->measure, value, ms, join) && m_csv.IsOpen()) {
        WriteLog(m_model.Samples().size() - 1);
    }
    if (m_roundDue && !m_main.Requests().Waiting(RequestSource::Poller)) {
        // After the main window has shown what came, not inside it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Asked again because several values can each have queued this call, or a tick may
                // have started the round meanwhile. With this object as context, the call is
                // dropped if the window is destroyed first.
                if (m_roundDue) {
                    Poll();
                }
            },
            Qt::QueuedConnection);
    }
    // A hidden window draws nothing; it draws the whole history when it is shown again.
    if (isVisible() && !m_redraw->isActive()) {
        // A timer already running is left alone, so a steady stream of values cannot keep putting
        // the drawing off.
        m_redraw->start();
    }
}

void frmTrend::Redraw() {
    // Whatever drawing was pending is covered by this one.
    m_redraw->stop();
    const std::int64_t spanMs = kSpansMs[std::max(0, m_TrendSpan->currentIndex())];
    // Without samples the axis stands at the anchor time. Otherwise the right edge is the newest
    // sample, not the present moment, so the curve stands still when no values come.
    m_shownTo = m_model.Empty() ? m_epoch0 : m_model.LastMs();
    m_shownFrom =
        spanMs == 0 ? (m_model.Empty() ? m_shownTo : m_model.FirstMs()) : m_shownTo - spanMs;
    const std::int64_t from = m_shownFrom;
    // At least one second wide, so that a single sample does not give an axis of no width. Only
    // the drawing is widened; the statistics keep the true range.
    const std::int64_t to = std::max(m_shownTo, m_shownFrom + 1000);
    const int columns =
        m_chart->plotArea().width() >= 1 ? int(m_chart->plotArea().width()) : kColumnsUnsized;

    struct Range {
        double low = 0;
        double high = 0;
        bool any = false;
    };
    Range celsius;
    Range ohm;
    for (const Shown& s : kShown) {
        // Thinned to the plot's width in columns, so the drawing effort follows the window's size
        // rather than the length of the history.
        const std::vector<trend::Point> points = m_model.Decimate(s.measure, from, to, columns);
        QList<QPointF> drawn;
        drawn.reserve(qsizetype(points.size()));
        Range& r = s.measure == Measure::Resistance ? ohm : celsius;
        for (const trend::Point& p : points) {
            drawn.append(QPointF(double(p.ms), p.value));
            r.low = r.any ? std::min(r.low, p.value) : p.value;
            r.high = r.any ? std::max(r.high, p.value) : p.value;
            r.any = true;
        }
        // Swaps all points in one step, which is much quicker in Qt than clearing and appending
        // one by one.
        m_series[std::size_t(s.measure)]->replace(drawn);
    }
    m_axisTime->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    // A flat line still gets an axis a few steps tall, so that its tenths are readable.
    const auto fit = [](QValueAxis* axis, Range r, double least) {
        // With nothing to show, the axis runs from 0 to its least height.
        if (!r.any) {
            r = {0, least, true};
        }
        const double middle = (r.low + r.high) / 2;
        // 0.55 instead of a half leaves 5 % of the spread free above and below: 20 to 30 gives
        // 19.5 to 30.5. A flat 21.5 with a least height of 1 gives 21 to 22. applyNiceNumbers then
        // rounds the ends.
        const double half = std::max((r.high - r.low) * 0.55, least / 2);
        axis->setRange(middle - half, middle + half);
        axis->applyNiceNumbers();
    };
    fit(m_axisCelsius, celsius, 1.0);
    fit(m_axisOhm, ohm, 10.0);
    // The right axis appears only while resistance has points in the shown range.
    m_axisOhm->setVisible(ohm.any);
    ShowStatistics();
}

void frmTrend::ShowStatistics() {
    const std::vector<trend::Sample>& samples = m_model.Samples();
    for (const Shown& s : kShown) {
        const trend::Statistics st = m_model.Stats(s.measure, m_shownFrom, m_shownTo);
        // Searched from the end because the newest sample may lack this measure. The search is not
        // bound to the shown range, so the current value can stand there while the other cells are
        // empty.
        const auto newest =
            std::find_if(samples.rbegin(), samples.rend(),
                         [&s](const trend::Sample& x) { return x.Value(s.measure).has_value(); });
        const auto put = [&](Column c, const QString& text) {
            m_values[valueName(s, c)]->setText(text);
        };
        const auto number = [](double v, int decimals) {
            return QString::number(v, 'f', decimals);
        };
        put(kNow,
            newest != samples.rend() ? number(*newest->Value(s.measure), s.decimals) : QString());
        // Without samples in the range the cells are left empty, since a 0 would look like a
        // reading.
        put(kMin, st.count ? number(st.min, s.decimals) : QString());
        put(kMax, st.count ? number(st.max, s.decimals) : QString());
        put(kMean, st.count ? number(st.mean, s.decimals + 1) : QString());
        put(kDeviation, st.count ? number(st.deviation, s.decimals + 2) : QString());
        put(kCount, QString::number(st.count));
    }
    // Judged by the model with its own time span, whatever range the chart shows.
    const bool stable = Stable();
    m_lblStable->setText(stable ? tr("稳定") : tr("未稳定"));
    m_lblStable->setStyleSheet(
        stable ? "QLabel { background: #2e9d3a; color: white; font-weight: bold; padding: 6px; }"
               : "QLabel { background: #d8d8d8; color: #505050; padding: 6px; }");
}

// Changes the caption only; Poll and main_ValueShown look at the button themselves.
void frmTrend::cmdPause_Click(bool paused) {
    m_cmdPause->setText(paused ? tr("继续") : tr("暂停"));
}

void frmTrend::cmdClear_Click() {
    if (m_csv.IsOpen()) {
        // Here the newest sample is written too, as nothing can be added to it once the model is
        // cleared.
        WriteLog(m_model.Samples().size()); // the log keeps what the chart lets go
    }
    m_model.Clear();
    // m_logged counts into the model's samples, so it starts again with them. The log file stays
    // open and goes on with the new ones.
    m_logged = 0;
    Redraw();
}

void frmTrend::cmdSavePicture_Click() {
    const QString path = AskFileToSave(
        this, {tr("保存图片"), QStringLiteral("tvk58-trend.png"), tr("PNG 图片 (*.png)")});
    if (path.isEmpty()) {
        return;
    }
    // Values still waiting for the redraw timer get into the picture this way. grab then takes the
    // whole window, statistics included.
    Redraw();
    if (!grab().save(path, "PNG")) {
        ShowMessage(this, tr("保存失败!") + "\r\n" + path, QMessageBox::Warning);
    }
}

void frmTrend::cmdCsv_Click(bool on) {
    if (!on) {
        // Turning the log off writes the newest sample as well, although it might still have
        // grown.
        WriteLog(m_model.Samples().size());
        StopLog({});
        return;
    }
    const QString remembered =
        GetSetting("Config", "TrendCsvFile", QStringLiteral("tvk58-trend.csv"));
    const QString path =
        AskFileToSave(this, {tr("记录到 CSV"), remembered, tr("CSV 文件 (*.csv)")});
    QString error;
    // A cancelled dialog and a file that cannot be opened both release the button, but only the
    // second is worth a message.
    if (path.isEmpty() || !m_csv.Open(path, &error)) {
        m_cmdCsv->setChecked(false);
        if (!path.isEmpty()) {
            ShowMessage(this, tr("无法写入 CSV 文件!") + "\r\n" + path + ": " + error,
                        QMessageBox::Warning);
        }
        return;
    }
    // Remembered only once the file could be opened, so a bad path is not offered next time.
    SaveSetting("Config", "TrendCsvFile", path);
    m_logged = 0;
    // The history goes in first; the newest sample follows once it is complete.
    WriteLog(m_model.Empty() ? 0 : m_model.Samples().size() - 1);
    // If writing the history failed, WriteLog has closed the log already and its message must
    // stay.
    if (m_csv.IsOpen()) {
        m_lblStatus->setText(tr("正在记录到 %1").arg(path));
    }
}

// Writes the samples from m_logged up to, but not including, end. The counter moves on only after
// a successful write, so no sample is written twice and a call with nothing new does nothing. With
// 5 samples, 3 of them logged, an end of 4 writes index 3 and leaves index 4 waiting.
void frmTrend::WriteLog(std::size_t end) {
    QString error;
    for (; m_logged < end && m_logged < m_model.Samples().size(); ++m_logged) {
        if (!m_csv.Write(m_model.Samples()[m_logged], &error)) {
            // Said in the window, not in a box: values arrive inside the main window's poll.
            StopLog(tr("CSV 写入失败, 已停止记录: %1").arg(error));
            return;
        }
    }
}

// Puts file, button and status line back together; an empty reason clears the status.
void frmTrend::StopLog(const QString& why) {
    m_csv.Close();
    m_cmdCsv->setChecked(false);
    m_lblStatus->setText(why);
}

void frmTrend::TrendInterval_Changed(double seconds) {
    // Rounded rather than cut off, because a product a hair below a whole number would lose a
    // millisecond. The setting is kept in milliseconds: 1.5 s is stored as 1500.
    m_intervalMs =
        std::clamp(int(std::lround(seconds * 1000)), kIntervalAtLeastMs, kIntervalAtMostMs);
    m_poll->setInterval(m_intervalMs);
    SaveSetting("Config", "TrendInterval", QString::number(m_intervalMs));
}

// Only stores the choice. It takes effect at the next Poll, which reads the box and ends the
// grouping by rounds.
void frmTrend::FollowAutoSend_Toggled(bool on) {
    SaveSetting("Config", "TrendFollowAutoSend", on ? "1" : "0");
}

void frmTrend::TrendSpan_Changed(int index) {
    SaveSetting("Config", "TrendSpan", QString::number(index));
    Redraw();
}

} // namespace tvk58
