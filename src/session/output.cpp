/*
 * Collects what a command reports and prints it as plain lines or as one JSON document. Line and
 * Note write at once, while Field and Note also store entries in members that Render later
 * assembles. Render only builds bytes and changes nothing, so it can run more than once. Finish
 * prints what Render built and returns the exit code; a streamed member is spliced into that text
 * as it is produced, so the document is never whole in memory.
 */
#include "output.h"

#include "messages.h"
#include "stop_signal.h"

#include <QJsonDocument>

#include <cstdio>

namespace tvk58::cli {

namespace {
QByteArray lineOf(const QString& text) {
    return text.toUtf8() + '\n';
}

// Flushing after each write keeps standard output and standard error in call order when both go to
// the same terminal.
void put(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QJsonObject message(Level level, const QString& code, const QString& text) {
    static const char* const kLevels[] = {"info", "warning", "error"};
    // The level is used as an index, so kLevels must keep the order of the enum: Info is 0,
    // Warning 1, Error 2.
    return QJsonObject{{"level", QString::fromLatin1(kLevels[int(level)])},
                       {"code", code.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(code)},
                       {"text", text}};
}

QJsonValue unitOf(const regs::RegisterRow& row) {
    const std::string_view unit = UnitOf(row);
    return unit.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(fromView(unit));
}

// The value a script compares: a number for a number or a numeric entry, a bool for the lamp,
// the protocol's number, the English name of an entry the module gives in Chinese.
QJsonValue valueOf(const FieldValue& value) {
    if (const auto number = value.Number()) {
        return *number;
    }
    if (value.kind == Decoded::Kind::Switch) {
        return value.on;
    }
    if (value.kind == Decoded::Kind::Entry && value.row->reg == module::kRegAutoSendProtocol) {
        // Positions count from 0 and protocol numbers from 1: the first entry, position 0, gives
        // 1.
        return value.position + 1;
    }
    if (const std::string_view english = value.EnglishName(); !english.empty()) {
        return fromView(english);
    }
    // Text() is dereferenced unchecked, so a caller must first rule out a value without text, as
    // FieldJson does.
    return QString::fromStdString(*value.Text());
}
} // namespace

QJsonObject PortJson(int port, const std::string& device, const Line& line, int station) {
    return QJsonObject{{"name", PortName(port)},
                       {"device", device.empty() ? QJsonValue(QJsonValue::Null)
                                                 : QJsonValue(QString::fromStdString(device))},
                       {"baud", line.baud},
                       {"parity", ParityName(line.parity)},
                       {"stop", line.stopBits},
                       {"station", station}};
}

QJsonObject FieldJson(const FieldValue& value) {
    QJsonObject object{
        {"raw", int(value.raw)}, {"text", FieldText(value)}, {"unit", unitOf(*value.row)}};
    // The fault is tested first, so it keeps its own status whether or not the value has text.
    if (value.kind == Decoded::Kind::SensorFault) {
        object["value"] = QJsonValue::Null;
        object["status"] = QStringLiteral("sensor-fault");
    } else if (!value.Text()) {
        object["value"] = QJsonValue::Null;
        object["status"] = QStringLiteral("no-entry");
    } else {
        object["value"] = valueOf(value);
        object["status"] = QStringLiteral("ok");
    }
    return object;
}

QJsonObject FieldFailureJson(const regs::RegisterRow& row, const Result& failure) {
    return QJsonObject{{"value", QJsonValue::Null},
                       {"text", failure.message},
                       {"raw", QJsonValue::Null},
                       {"unit", unitOf(row)},
                       {"status", ResultCode(failure)}};
}

void Output::Line(const QString& text) {
    if (!m_json) {
        put(stdout, lineOf(m_prefix + text));
    }
}

void Output::Note(const QString& text, Level level, const QString& code) {
    // Stored even when --quiet keeps it off standard error, so the document still carries the
    // progress.
    m_messages.append(message(level, code, m_prefix + text));
    if (!m_quiet || level != Level::Info) {
        put(stderr, lineOf(m_prefix + text));
    }
}

void Output::Field(const regs::RegisterRow& row, const QJsonObject& entry) {
    m_fields[fromView(row.name)] = entry;
}

Output::Printed Output::Render(const Result& result, const QStringList& notes) const {
    Printed printed;
    for (const QString& note : notes) {
        printed.err += lineOf(note);
    }
    // A result marked as said is not repeated on standard error; the document has its own check
    // below.
    const bool failureToSay = !result.ok() && !result.said && !result.message.isEmpty();
    if (failureToSay) {
        printed.err += lineOf(result.message);
    }
    if (!m_json) {
        return printed;
    }
    // The common members are set on a copy after the command's own, so they win if a key is the
    // same.
    QJsonObject document = m_document;
    document["command"] =
        m_command.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m_command);
    document["ok"] = result.ok();
    document["exit"] = ExitCodeOf(result.exit);
    document["port"] = m_port.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m_port);
    document["fields"] = m_fields;
    QJsonArray messages = m_messages;
    for (const QString& note : notes) {
        messages.append(message(Level::Info, {}, note));
    }
    // A failure said already as a data line (produce's summary) is still a message of the document.
    const auto inMessages = [&messages](const QString& text) {
        for (const auto& m : messages) {
            if (m.toObject()["text"].toString() == text) {
                return true;
            }
        }
        return false;
    };
    if (!result.ok() && !result.message.isEmpty() && !inMessages(result.message)) {
        messages.append(message(Level::Error, ResultCode(result), result.message));
    }
    document["messages"] = messages;
    // Indented JSON ends in a line break; trimming it lets lineOf add exactly one.
    printed.out = lineOf(
        QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)).trimmed());
    return printed;
}

int Output::Finish(const Result& result) {
    const QuietSignals quiet;
    // After a failure the entries are never produced, and the document goes out without the
    // streamed member.
    if (m_json && m_streamed && result.ok()) {
        // The document with a mark where the member goes, printed around it as it is written.
        static const QString mark = QStringLiteral("\x01streamed\x01");
        // The mark goes into a copy, so this object's own document never holds it.
        Output marked = *this;
        marked.m_document[m_streamedKey] = mark;
        const Printed printed = marked.Render(result);
        const QByteArray quotedMark = "\"\\u0001streamed\\u0001\"";
        const qsizetype at = printed.out.indexOf(quotedMark);
        put(stdout, printed.out.left(at) + '[');
        bool first = true;
        QByteArray pending;
        m_streamed([&first, &pending](const QJsonObject& entry) {
            QByteArray text = QJsonDocument(entry).toJson(QJsonDocument::Indented).trimmed();
            // An entry sits two levels deep, at eight spaces, so its inner lines are shifted by as
            // much to match the rest of the document.
            text.replace("\n", "\n        ");
            pending += (first ? "\n        " : ",\n        ") + text;
            first = false;
            // Entries gather until they pass 65536 bytes, which bounds memory without a write and
            // flush for each one.
            if (pending.size() > 65536) {
                put(stdout, pending);
                pending.clear();
            }
        });
        // With no entries this closes the bracket directly, giving []; otherwise the bracket gets
        // its own line. The rest of the document follows, from just after the mark.
        put(stdout, pending + QByteArray(first ? "]" : "\n    ]") + printed.out.mid(at + quotedMark.size()));
        put(stderr, printed.err);
        PublishLastWords({});
        return ExitCodeOf(result.exit);
    }
    const Printed printed = Render(result);
    put(stdout, printed.out);
    put(stderr, printed.err);
    PublishLastWords({}); // said: a signal from here on only ends the program
    return ExitCodeOf(result.exit);
}

} // namespace tvk58::cli
