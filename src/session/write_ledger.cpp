/*
 * Keeps a list of planned writes, each in one of three states, and turns it into summary notes and
 * JSON lists. A write goes from Plan through Send or Sending to Confirmed, and after each step
 * publish renders the whole summary in advance, because the signal handler only writes out text
 * that is already made. Stopped and FailedAt close the ledger: publish does nothing after either.
 */
#include "write_ledger.h"

#include "messages.h"
#include "stop_signal.h"

#include <QJsonArray>

namespace tvk58::cli {

WriteLedger::WriteLedger(Output& out, OnSignal onSignal)
    : m_out(out), m_stoppable(onSignal == OnSignal::Stop) {
    publish();
}

int WriteLedger::Plan(const QString& field, const QString& value) {
    m_items.push_back({field, value, State::NotSent});
    publish();
    // The number is the index in m_items; entries are only appended, so it stays valid for the
    // ledger's life.
    return int(m_items.size()) - 1;
}

bool WriteLedger::GoOn() const {
    return !m_stoppable || !StopRequested();
}

bool WriteLedger::Send(int item) {
    // A signal landing just after this check does not hold the write back; the next GoOn sees it.
    if (!GoOn()) {
        return false;
    }
    Sending(item);
    return true;
}

void WriteLedger::Sending(int item) {
    m_items[std::size_t(item)].state = State::Sent;
    // Callers mark the write before sending it, so a signal during the exchange finds it listed as
    // unconfirmed, not as unsent.
    publish();
}

void WriteLedger::Confirmed(int item) {
    m_items[std::size_t(item)].state = State::Written;
    publish();
}

void WriteLedger::SetWhere(QStringList lines, QJsonObject at) {
    m_where = std::move(lines);
    m_at = std::move(at);
    publish();
}

QStringList WriteLedger::notes() const {
    QStringList lists[3];
    for (const auto& item : m_items) {
        // The state is the index into lists, so the array needs one slot per State. Field baud
        // with value 9600 reads "baud=9600"; an empty value leaves the bare field.
        lists[int(item.state)] << (item.value.isEmpty() ? item.field
                                                        : item.field + "=" + item.value);
    }
    const QStringList& notSent = lists[int(State::NotSent)];
    const QStringList& sent = lists[int(State::Sent)];
    const QStringList& written = lists[int(State::Written)];
    QStringList notes;
    notes << (written.isEmpty()
                  ? Tr(msg::kNothingWritten)
                  : Tr(msg::kWrittenList).arg(written.size()).arg(written.join(", ")));
    if (!sent.isEmpty()) {
        notes << Tr(msg::kUnconfirmedList).arg(sent.size()).arg(sent.join(", "));
    }
    if (!notSent.isEmpty()) {
        notes << Tr(msg::kNotWrittenList).arg(notSent.size()).arg(notSent.join(", "));
    }
    return notes + m_where;
}

void WriteLedger::fill(QJsonObject& document, bool interrupted) const {
    QJsonArray lists[3];
    for (const auto& item : m_items) {
        QJsonObject entry{{"field", item.field}};
        if (!item.value.isEmpty()) {
            entry["value"] = item.value;
        }
        lists[int(item.state)].append(entry);
    }
    if (interrupted) {
        document["interrupted"] = true;
    }
    document["written"] = lists[int(State::Written)];
    document["not-written"] = lists[int(State::NotSent)];
    // The other two lists are present even when empty; this key appears only if some write lacks
    // its answer.
    if (!lists[int(State::Sent)].isEmpty()) {
        document["unconfirmed"] = lists[int(State::Sent)];
    }
    if (!m_at.isEmpty()) {
        document["module-at"] = m_at;
    }
}

// What a second signal says now: the summary, with the write in progress as not confirmed.
void WriteLedger::publish() const {
    if (!m_stoppable || m_stopped) {
        return;
    }
    // Rendered from a copy, since the run may still finish normally and must not carry the
    // interrupted ending.
    Output now = m_out;
    fill(now.Document());
    const Output::Printed printed =
        now.Render(Failed(kExitInterrupted, Tr(msg::kEndedAtOnce)), notes());
    PublishLastWords({(Tr(msg::kStopAsked) + '\n').toUtf8(), printed.out, printed.err});
}

Result WriteLedger::Stopped() {
    const QuietSignals quiet; // the summary is said once, here or by the second signal
    for (const QString& note : notes()) {
        m_out.Note(note, Level::Warning, "interrupted");
    }
    fill(m_out.Document());
    m_stopped = true;
    const Result result = Failed(kExitInterrupted, Tr(msg::kInterrupted));
    const Output::Printed rest = m_out.Render(result);
    // Published while quiet still holds the signals back, so one that waited finds these words and
    // not the earlier summary. The acknowledgement is empty because the stop is already under way.
    PublishLastWords({QByteArray(), rest.out, rest.err});
    return result;
}

Result WriteLedger::FailedAt(int item, Result why) {
    // A refusal is the module's answer: it did not take the value. Without an answer it may have.
    m_items[std::size_t(item)].state = why.exit == kExitRefused ? State::NotSent : State::Sent;
    m_stopped = true; // nothing more to publish for a second signal
    for (const QString& note : notes()) {
        m_out.Note(note, Level::Warning, "not-written");
    }
    fill(m_out.Document(), false);
    return why;
}

} // namespace tvk58::cli
