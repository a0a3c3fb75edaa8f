// Why a module failed, as its production row says it: each reason's word for scripts and queries,
// the same in every language, beside the message the user reads and the exit code it ends with.
// A failure of one of these is made from its reason here, so that a word and its text stay
// together wherever the failure comes from.
#pragma once

#include "messages.h"
#include "session.h"

#include <iterator>
#include <string_view>

namespace tvk58::cli {

struct Reason {
    std::string_view code;
    int exit;
    const Message* message;
    QString Code() const { return QString::fromLatin1(code.data(), qsizetype(code.size())); }
};

namespace reason {
inline constexpr Reason kNoReply{"no-reply", kExitNoReply, &msg::kNoReply};
inline constexpr Reason kBadReply{"bad-reply", kExitNoReply, &msg::kBadReply};
inline constexpr Reason kPortLost{"port-lost", kExitPort, &msg::kPortLost};
inline constexpr Reason kWriteFailed{"write-failed", kExitPort, &msg::kWriteFailed};
inline constexpr Reason kRefused{"refused", kExitRefused, &msg::kException};
inline constexpr Reason kSensorFault{"sensor-fault", kExitRefused, &msg::kSensorError};
inline constexpr Reason kReadBackMismatch{"read-back-mismatch", kExitRefused, &msg::kVerifyFailed};
inline constexpr Reason kNotVerified{"not-verified", kExitRefused, &msg::kLineNotVerified};
inline constexpr Reason kCalibrationOutOfRange{"calibration-out-of-range", kExitRefused, &msg::kCalOutOfRange};
inline constexpr Reason kCalibrationNotReached{"calibration-not-reached", kExitRefused, &msg::kCalNotReached};
inline constexpr Reason kNotSettled{"not-settled", kExitRefused, &msg::kNotSettled};
inline constexpr Reason kSeveralModules{"several-modules", kExitNoReply, &msg::kSeveralModules};
} // namespace reason

inline constexpr const Reason* kReasons[] = {
    &reason::kNoReply,     &reason::kBadReply,         &reason::kPortLost,
    &reason::kWriteFailed, &reason::kRefused,          &reason::kSensorFault,
    &reason::kReadBackMismatch, &reason::kNotVerified, &reason::kCalibrationOutOfRange,
    &reason::kCalibrationNotReached, &reason::kSeveralModules, &reason::kNotSettled,
};

// No two reasons share a word.
constexpr bool kReasonWordsUnique = [] {
    for (std::size_t i = 0; i < std::size(kReasons); ++i) {
        for (std::size_t j = i + 1; j < std::size(kReasons); ++j) {
            if (kReasons[i]->code == kReasons[j]->code) {
                return false;
            }
        }
    }
    return true;
}();
static_assert(kReasonWordsUnique, "two reasons share a word");

// The failure for that reason, its message filled with the texts in order.
template <class... Texts> Result Failed(const Reason& why, const Texts&... texts) {
    if constexpr (sizeof...(Texts) == 0) {
        return Failed(why.exit, Tr(*why.message), why.Code());
    } else {
        return Failed(why.exit, Tr(*why.message).arg(texts...), why.Code());
    }
}
// The same reason told another way: a message that names more than the reason's own does (which
// field, which module answered instead).
inline Result FailedAs(const Reason& why, QString message) { return Failed(why.exit, std::move(message), why.Code()); }

} // namespace tvk58::cli
