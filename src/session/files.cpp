/*
 * Opens, reads and writes files through POSIX descriptors and turns an errno into text for the
 * user. Both opens go ahead without waiting and then check with fstat what was opened, so the
 * answer is about the descriptor in hand and not about a path that may have changed since.
 * ReadFrom and WriteAll carry on after short transfers and signals and return an errno, which
 * FileErrorText can put into words.
 */
#include "files.h"

#include "messages.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvk58::cli {

QString FileErrorText(int error) {
    if (error == ENOSPC || error == EFBIG || error == EDQUOT) {
        return Tr(msg::kDiskFull);
    }
    return qt_error_string(error);
}

int ReadFrom(int fd, qint64 offset, qint64 maxBytes, QByteArray& out) {
    out.clear();
    char buffer[65536];
    while (maxBytes < 0 || out.size() < maxBytes) {
        // A limit of 100000 is asked for as 65536 and then 34464 bytes.
        const qint64 wanted = maxBytes < 0 ? qint64(sizeof buffer) : std::min<qint64>(sizeof buffer, maxBytes - out.size());
        // pread takes its position from the size of out and leaves the descriptor's own offset
        // alone.
        const ssize_t got = ::pread(fd, buffer, size_t(wanted), off_t(offset + out.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // What was read before the failure stays in out.
            return errno;
        }
        if (got == 0) {
            break;
        }
        out.append(buffer, got);
    }
    return 0;
}

int WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            // A write of 0 bytes sets no errno, so it is given as ENOSPC; retrying it could loop
            // for good.
            return wrote < 0 ? errno : ENOSPC;
        }
        done += wrote;
    }
    return 0;
}

Result ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& out) {
    const auto refused = [&path](const QString& why) { return Failed(kExitUsage, Tr(msg::kCannotRead).arg(path + ": " + why)); };
    // Without O_NONBLOCK the open itself waits for a pipe's writer; the kind is known only after it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return refused(FileErrorText(errno));
    }
    struct stat st {};
    Result result;
    if (::fstat(fd, &st) != 0) {
        result = refused(FileErrorText(errno));
    } else if (!S_ISREG(st.st_mode)) {
        result = refused(Tr(msg::kNotRegularFile));
    } else if (st.st_size > maxBytes) {
        // 1048576 >> 20 is 1; a limit under 1 MiB would be shown as 0.
        result = refused(Tr(msg::kFileTooLarge).arg(maxBytes >> 20));
    }
    // The file may grow while it is read: never more than one byte past the limit is taken in.
    if (result.ok()) {
        // With a limit of 1048576, a size of 1048577 shows that the file grew after fstat.
        if (const int error = ReadFrom(fd, 0, maxBytes + 1, out); error != 0) {
            result = refused(FileErrorText(error));
        } else if (out.size() > maxBytes) {
            result = refused(Tr(msg::kFileTooLarge).arg(maxBytes >> 20));
        }
    }
    ::close(fd);
    return result;
}

int OpenAppendFile(const QString& path, const QString& linkText, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    // With O_NOFOLLOW a link as the last part of the path fails with ELOOP; links among the
    // folders before it are still followed.
    if (fd < 0) {
        *error = errno == ELOOP                      ? linkText
                 : errno == EISDIR || errno == ENXIO ? Tr(msg::kNotRegularFile)
                                                     : FileErrorText(errno);
        return -1;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    // errno is turned into text before the close, which may change it.
    if (!statted || !S_ISREG(st.st_mode)) {
        *error = statted ? Tr(msg::kNotRegularFile) : FileErrorText(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

Result CheckSaveTarget(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return Failed(kExitUsage, Tr(msg::kCannotWrite).arg(path + ": " + Tr(msg::kNotRegularFile)));
    }
    return {}; // a missing target, or one the save will say it cannot write
}

} // namespace tvk58::cli
