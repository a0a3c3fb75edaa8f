// The writes of a command that Ctrl+C may cut short, for the summary it then gives: which ones the
// module confirmed, which one went out without its answer yet, which were not sent, and where the
// module is now. Every change is published as the program's last words, so that a second Ctrl+C,
// which ends the program in the middle of an exchange, still says all that.
#pragma once

#include "output.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace tvk58::cli {

class WriteLedger {
public:
    // Stop: the command stops between exchanges when asked to. Finish: it finishes its work
    // whatever comes (a production step, whose run stops after the module); nothing is published.
    enum class OnSignal { Stop, Finish };
    explicit WriteLedger(Output& out, OnSignal onSignal = OnSignal::Stop);

    // A write the command means to make, in order; its number for the calls below.
    int Plan(const QString& field, const QString& value = {});
    // False once a stop has been asked for.
    bool GoOn() const;
    // The write is going out, or, when a stop has been asked for, false: it is not to be sent.
    bool Send(int item);
    // The write is going out even when stopping: one that puts the module back.
    void Sending(int item);
    // The module confirmed the write.
    void Confirmed(int item);
    // Where the module is now, as lines for the user and as an object for the document.
    void SetWhere(QStringList lines, QJsonObject at = {});

    // Says the summary of the run cut short and puts it in the document; exit 128 + the signal.
    Result Stopped();
    // The write of item failed with why: says the same summary (that write as not confirmed when
    // it may have reached the module, as not written when the module refused it) and puts it in
    // the document; returns why.
    Result FailedAt(int item, Result why);

private:
    enum class State { NotSent, Sent, Written };
    struct Item {
        QString field;
        QString value;
        State state = State::NotSent;
    };
    QStringList notes() const;
    void fill(QJsonObject& document, bool interrupted = true) const;
    void publish() const;

    Output& m_out;
    bool m_stoppable;
    bool m_stopped = false;
    std::vector<Item> m_items;
    QStringList m_where;
    QJsonObject m_at;
};

} // namespace tvk58::cli
