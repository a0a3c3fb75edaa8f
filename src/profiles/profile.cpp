#include "profile.h"

#include "messages.h"
#include "reasons.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tvk58::cli {

namespace {

constexpr const char* kFormat = "tvk58-profile";
constexpr int kVersion = 1;

QString nameOf(const regs::RegisterRow& row) {
    return QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
}

QString shown(const std::optional<std::string>& value) {
    return value ? QString::fromStdString(*value) : QStringLiteral("?");
}

} // namespace

QString ChangeText(const Change& change) {
    return Tr(msg::kDifference)
        .arg(nameOf(*change.row), ShownEntry(*change.row, change.current), ShownEntry(*change.row, change.wanted));
}

std::vector<const regs::RegisterRow*> ProfileRows() {
    std::vector<const regs::RegisterRow*> rows{regs::FindRegister(module::kRegId)};
    const auto settings = SettingFields();
    rows.insert(rows.end(), settings.begin(), settings.end());
    return rows;
}

std::optional<std::string> KeptValue(const FieldValue& value) {
    // An entry the module gives in Chinese is kept by its English name, the same in either
    // language and in the JSON documents; a profile with the module's own entry still loads.
    if (const std::string_view english = value.EnglishName(); !english.empty()) {
        return std::string(english);
    }
    return value.Text();
}

Profile ProfileOf(const std::vector<FieldValue>& values, QString readAt) {
    Profile out;
    if (values.empty()) {
        return out;
    }
    out.id = values[0].raw;
    out.readAt = std::move(readAt);
    for (std::size_t i = 1; i < values.size(); ++i) {
        out.fields.push_back({values[i].row, KeptValue(values[i])});
    }
    return out;
}

Result ReadProfile(Session& session, Profile& out) {
    out = Profile{};
    const auto rows = ProfileRows();
    std::vector<FieldValue> values;
    if (Result r = session.ReadEvery(rows, values); !r.ok()) {
        return r;
    }
    out = ProfileOf(values, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    return {};
}

QByteArray ProfileBytes(const Profile& profile) {
    QJsonObject fields;
    for (const auto& field : profile.fields) {
        fields[nameOf(*field.row)] =
            field.value ? QJsonValue(QString::fromStdString(*field.value)) : QJsonValue(QJsonValue::Null);
    }
    QJsonObject document;
    document["format"] = QString::fromLatin1(kFormat);
    document["version"] = kVersion;
    if (profile.id) {
        document["id"] = int(*profile.id);
    }
    document["read-at"] = profile.readAt;
    document["fields"] = fields;
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

namespace {

// The settings of a profile's fields, in register order whatever order the file has them in; a
// value is text, a number, or null for one the module had no entry for.
Result readFields(const QJsonObject& fields, std::vector<ProfileField>& out) {
    for (const auto* row : SettingFields()) {
        const QJsonValue value = fields.value(nameOf(*row));
        if (value.isUndefined()) {
            continue;
        }
        ProfileField field{row, std::nullopt};
        if (value.isString()) {
            field.value = value.toString().toStdString();
        } else if (value.isDouble()) {
            field.value = QString::number(value.toDouble(), 'g', 12).toStdString();
        } else if (!value.isNull()) {
            return Failed(kExitUsage, Tr(msg::kBadProfile).arg(nameOf(*row)));
        }
        out.push_back(std::move(field));
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!SettingField(it.key().toStdString())) {
            return Failed(kExitUsage, Tr(msg::kBadProfile).arg(Tr(msg::kUnknownField).arg(it.key())));
        }
    }
    return {};
}

// A later version may mean something else by the same names, so only this one is read.
Result checkVersion(const QJsonValue& version) {
    if (version.isDouble() && version.toDouble() == kVersion) {
        return {};
    }
    // As the file has it: "banana" quoted, 99 bare.
    const QString given =
        version.isUndefined()
            ? Tr(msg::kMissing)
            : QString::fromUtf8(QJsonDocument(QJsonArray{version}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    return Failed(kExitUsage, Tr(msg::kBadProfileVersion).arg(kVersion).arg(given));
}

// Every value as the field's own write would take it, so that one refused value is found before
// any module is touched, not after some fields of the first one are written.
Result checkValues(const std::vector<ProfileField>& fields) {
    for (const auto& field : fields) {
        std::uint16_t word = 0;
        if (field.value) {
            if (Result r = EncodeSetting(*field.row, *field.value, word); !r.ok()) {
                return r;
            }
        }
    }
    return {};
}

} // namespace

Result ParseProfile(const QByteArray& bytes, Profile& out) {
    out = Profile{};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        return Failed(kExitUsage, Tr(msg::kBadProfile).arg(error.errorString()));
    }
    const QJsonObject root = document.object();
    if (root.value("format").toString() != QLatin1String(kFormat) || !root.value("fields").isObject()) {
        return Failed(kExitUsage, Tr(msg::kBadProfile).arg(QStringLiteral("format")));
    }
    if (Result r = checkVersion(root.value("version")); !r.ok()) {
        return r;
    }
    if (root.value("id").isDouble()) {
        out.id = std::uint16_t(root.value("id").toInt());
    }
    out.readAt = root.value("read-at").toString();
    if (Result r = readFields(root.value("fields").toObject(), out.fields); !r.ok()) {
        return r;
    }
    return checkValues(out.fields);
}

namespace {

struct Planned {
    const ProfileField* field;
    std::uint16_t word;
};

// The value word of every field that has a value; fields without one are skipped, and said so.
Result planFields(Session& session, const Profile& profile, Output& out,
                  std::vector<Planned>& planned) {
    for (const auto& field : profile.fields) {
        if (!field.value) {
            out.Note(Tr(msg::kSkipped).arg(nameOf(*field.row)), Level::Warning, "no-value");
            continue;
        }
        std::uint16_t word = 0;
        if (Result r = session.Encode(*field.row, *field.value, word); !r.ok()) {
            return r;
        }
        planned.push_back({&field, word});
    }
    return {};
}

// The planned fields as the module holds them now, in the order of the plan.
Result readPlanned(Session& session, const std::vector<Planned>& planned, std::vector<FieldValue>& values) {
    std::vector<const regs::RegisterRow*> rows;
    for (const auto& plan : planned) {
        rows.push_back(plan.field->row);
    }
    return session.ReadEvery(rows, values);
}

// Reads each planned field from the module; what differs is said, and is what is to be written.
Result findChanges(Session& session, const std::vector<Planned>& planned, Output& out,
                   std::vector<Change>& changes, std::vector<Planned>& toWrite) {
    std::vector<FieldValue> values;
    if (Result r = readPlanned(session, planned, values); !r.ok()) {
        return r;
    }
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const Planned& plan = planned[i];
        const FieldValue& current = values[i];
        out.Field(*plan.field->row, FieldJson(current));
        if (current.Text() && SameValue(*plan.field->row, *current.Text(), *plan.field->value)) {
            continue;
        }
        Change change{plan.field->row, shown(current.Text()), QString::fromStdString(*plan.field->value)};
        out.Line(ChangeText(change));
        changes.push_back(change);
        toWrite.push_back(plan);
    }
    return {};
}

// Writes the fields in register order; lineChanged tells whether a line setting was among them.
// A stop asked for by Ctrl+C comes between two writes: the one in progress gets its answer first.
Result writeFields(Session& session, const std::vector<Planned>& toWrite, bool& lineChanged,
                   WriteLedger& ledger) {
    std::vector<int> items;
    for (const auto& plan : toWrite) {
        const QString value = ShownEntry(*plan.field->row, QString::fromStdString(*plan.field->value));
        items.push_back(ledger.Plan(nameOf(*plan.field->row), value));
    }
    for (std::size_t i = 0; i < toWrite.size(); ++i) {
        const Planned& plan = toWrite[i];
        if (!ledger.Send(items[i])) {
            return ledger.Stopped();
        }
        if (Result r = session.Write(*plan.field->row, plan.word); !r.ok()) {
            return ledger.FailedAt(items[i], r);
        }
        ledger.Confirmed(items[i]);
        const auto reg = plan.field->row->reg;
        lineChanged = lineChanged || reg == module::kRegStation || reg == module::kRegBaud ||
                      reg == module::kRegParity || reg == module::kRegStopBits;
    }
    return {};
}

// Reads every planned field back; what does not match the profile is said and kept.
Result readBack(Session& session, const std::vector<Planned>& planned, Output& out,
                std::vector<Change>& mismatches) {
    std::vector<FieldValue> values;
    if (Result r = readPlanned(session, planned, values); !r.ok()) {
        return r;
    }
    for (std::size_t i = 0; i < planned.size(); ++i) {
        const Planned& plan = planned[i];
        const FieldValue& back = values[i];
        out.Field(*plan.field->row, FieldJson(back));
        if (!back.Text() || !SameValue(*plan.field->row, *back.Text(), *plan.field->value)) {
            Change mismatch{plan.field->row, shown(back.Text()), QString::fromStdString(*plan.field->value)};
            out.Note(Tr(msg::kMismatch)
                         .arg(nameOf(*mismatch.row), ShownEntry(*mismatch.row, mismatch.current),
                              ShownEntry(*mismatch.row, mismatch.wanted)),
                     Level::Error, reason::kReadBackMismatch.Code());
            mismatches.push_back(mismatch);
        }
    }
    return {};
}

} // namespace

Applied ApplyProfile(Session& session, const Profile& profile, bool dryRun, Output& out,
                     WriteLedger& ledger) {
    Applied applied;
    std::vector<Planned> planned;
    // Every value is checked before anything goes out, so a refused value leaves the module as it was.
    applied.result = planFields(session, profile, out, planned);
    if (!applied.result.ok()) {
        return applied;
    }
    std::vector<Planned> toWrite;
    applied.result = findChanges(session, planned, out, applied.changes, toWrite);
    if (!applied.result.ok()) {
        return applied;
    }
    if (applied.changes.empty()) {
        out.Note(Tr(msg::kNoDifference));
    }
    if (dryRun) {
        return applied;
    }
    if (toWrite.empty()) {
        return applied; // what was just read is what the profile says: nothing to read back
    }
    bool lineChanged = false;
    applied.result = writeFields(session, toWrite, lineChanged, ledger);
    if (!applied.result.ok()) {
        return applied;
    }
    applied.result = readBack(session, planned, out, applied.mismatches);
    if (!applied.result.ok()) {
        return applied;
    }
    if (!applied.mismatches.empty()) {
        applied.result = Failed(reason::kReadBackMismatch);
        return applied;
    }
    if (lineChanged) {
        out.Note(Tr(msg::kLineLater));
    }
    return applied;
}

} // namespace tvk58::cli
