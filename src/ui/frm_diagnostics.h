// The diagnostics window 通讯诊断: what the line did since the port opened or since 清零, shown
// from the window's diagnostics model: counters, response times and the newest events. It only
// shows the model; 清零 and 保存 (CSV) are the only things it does to it.
#pragma once

#include "diagnostics.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QWidget>

#include <initializer_list>
#include <map>
#include <utility>

class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace tvk58 {

// The model's events as table rows: time, direction, hex, verdict. Rows that left the model
// leave the table and new ones are added, so the view keeps its place. The words for the model's
// facts are the window's own, the same in the table and in the CSV file.
class DiagnosticsEvents : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DiagnosticsEvents(const Diagnostics& model, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Brings the rows in step with the model.
    void Refresh();

    static QString DirectionText(Diagnostics::Direction direction);
    static QString VerdictText(const Diagnostics::Event& e);
    // One column of an event, its time of day from the model's clock.
    static QString ColumnText(const Diagnostics& model, const Diagnostics::Event& e, int column);
    static QString HeaderText(int column);
    // The model's events through the codec's CSV writer, byte-order mark first: the header row,
    // then a row per event as the table shows it.
    static QByteArray Csv(const Diagnostics& model);

private:
    const Diagnostics& m_model;
    std::uint64_t m_first = 0; // the model's number of the first row
    int m_rows = 0;
};

class frmDiagnostics : public QWidget {
    Q_OBJECT
public:
    explicit frmDiagnostics(Diagnostics& model, QWidget* parent = nullptr);
    // Shows the model as it is now; does nothing while the window is hidden.
    void Refresh();
    QTableView* Events() const { return m_events; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void cmdSave_Click();
    void cmdClear_Click();

private:
    // A value's object name and its label's text.
    using NamedValue = std::pair<const char*, QString>;
    // A frame of named values, each a label and the value beside it.
    QGroupBox* addFrame(const char* name, const QString& title,
                        std::initializer_list<NamedValue> values);
    QGroupBox* addCounters();
    QGroupBox* addResponseTimes();
    QTableView* addEventTable();
    QHBoxLayout* addButtons();
    QLabel* addCounter(QFormLayout* form, const char* name, const QString& text);

    Diagnostics& m_model;
    DiagnosticsEvents* m_table = nullptr;
    QTableView* m_events = nullptr;
    std::map<QString, QLabel*> m_values; // by object name
    QPushButton* m_cmdSave = nullptr;
    QPushButton* m_cmdClear = nullptr;
};

} // namespace tvk58
