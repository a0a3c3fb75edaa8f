// A module's whole configuration as a JSON profile (every setting by name, human-readable, with the
// hardware ID and the time it was read), and putting a profile on a module: the difference, the
// writes of what differs, and a read-back that must match field for field.
#pragma once

#include "output.h"
#include "session.h"
#include "write_ledger.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace tvk58::cli {

struct ProfileField {
    const regs::RegisterRow* row = nullptr;
    std::optional<std::string> value; // nullopt: the module's value has no entry; not restored
};

struct Profile {
    std::optional<std::uint16_t> id;
    QString readAt; // ISO 8601, UTC
    std::vector<ProfileField> fields;
};

// What a profile is read from: the hardware ID, then every setting in register order.
std::vector<const regs::RegisterRow*> ProfileRows();
// A setting's value as a profile keeps it: a list's Chinese entry by its English name; nothing for
// a value the list has no entry for.
std::optional<std::string> KeptValue(const FieldValue& value);
// The profile of the values read of ProfileRows, in their order.
Profile ProfileOf(const std::vector<FieldValue>& values, QString readAt);
// Reads every setting of the module.
Result ReadProfile(Session& session, Profile& out);

QByteArray ProfileBytes(const Profile& profile);
// Refuses (exit 1) a document that is not a profile, of another version than 1, or naming a field
// that is not a setting; and (exit 3, the field named) a value its field does not take.
Result ParseProfile(const QByteArray& bytes, Profile& out);

struct Change {
    const regs::RegisterRow* row = nullptr;
    QString current;
    QString wanted;
};

struct Applied {
    Result result;
    std::vector<Change> changes;    // what differed (and was written, unless a dry run)
    std::vector<Change> mismatches; // what did not read back as the profile says
};

// Reads the module, reports the difference, writes what differs (in register order), reads every
// field of the profile back and fails (exit 3) unless each then matches. The ledger keeps the
// writes; when it stops at Ctrl+C, the result is its summary (exit 130) and nothing is read back.
Applied ApplyProfile(Session& session, const Profile& profile, bool dryRun, Output& out,
                     WriteLedger& ledger);

QString ChangeText(const Change& change);

} // namespace tvk58::cli
