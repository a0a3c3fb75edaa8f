// The files the command line reads and writes: a profile is read from a regular file only, at once
// (a pipe with no writer or a device never holds the program), and saved only where a regular file
// is or none is yet; reading a descriptor and naming a failure serve the production log too.
#pragma once

#include "session.h"

#include <QByteArray>
#include <QString>

namespace tvk58::cli {

// A profile is a few hundred bytes; anything near this is not one.
inline constexpr qint64 kMaxProfileBytes = qint64(1) << 20;

// The whole of a regular file of at most maxBytes; anything else is refused (exit 1).
Result ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& out);

// Refuses (exit 1) a target that exists and is not a regular file once its links are followed, as
// the save follows them: the save renames a new file over the target, which would replace a device
// node, a pipe or a directory by a profile.
Result CheckSaveTarget(const QString& path);

// Opens a file to append to, creating it if need be: O_APPEND, so every write goes to the end; a
// symbolic link is refused (linkText says so) rather than written through, and so is anything but
// a regular file, without waiting on a pipe. The descriptor, or -1 with error saying why.
int OpenAppendFile(const QString& path, const QString& linkText, QString* error);

// Writes all of bytes to fd, a short write continued; gives the errno of a failure (ENOSPC when
// the disk takes nothing more), or 0.
int WriteAll(int fd, const QByteArray& bytes);

// Reads fd from offset to its end, or maxBytes of it (-1: no limit), into out; gives the errno
// of a failure, or 0.
int ReadFrom(int fd, qint64 offset, qint64 maxBytes, QByteArray& out);

// Why a file operation failed, from its errno, in the user's language where it matters: a full
// disk (or a file-size limit) is said as such.
QString FileErrorText(int error);

} // namespace tvk58::cli
