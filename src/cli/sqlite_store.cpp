#include "sqlite_store.h"

#include "files.h"
#include "messages.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace tvk58::cli {

namespace {

// How long a bench waits for another's hold on the store's file.
constexpr int kBusyWaitMs = 10000;

// A claim is a lock on the byte at the ID's offset of a file beside the store. An open file
// description lock rather than a record lock: it belongs to this descriptor, so two workers of one
// process exclude each other as two processes do, and closing it never touches the locks SQLite
// keeps on its own files. The kernel drops it when the process ends however it ends, so a killed
// run leaves no ID claimed. The store's own file is not used: closing any descriptor of it would
// drop the record locks SQLite holds on it.
class ByteLock : public StoreClaim {
  public:
    explicit ByteLock(int fd) : m_fd(fd) {}
    ~ByteLock() override { ::close(m_fd); }

  private:
    int m_fd;
};

} // namespace

SqliteStore::SqliteStore(QString path)
    : ProductionStore(QStringLiteral("QSQLITE")), m_path(std::move(path)) {}

std::unique_ptr<ProductionStore> SqliteStore::Make(const QString& path, Missing missing,
                                                   QString* error) {
    if (missing == Missing::Refuse && !QFile::exists(path)) {
        *error = Tr(msg::kNoStoreHere);
        return nullptr;
    }
    return std::unique_ptr<ProductionStore>(new SqliteStore(path));
}

void SqliteStore::configure(QSqlDatabase& db) const {
    db.setDatabaseName(m_path);
    // Another worker or bench writing its record holds the file's lock for a moment; wait for it.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyWaitMs));
}

bool SqliteStore::prepare(QSqlDatabase& db, QString* error) {
    // A commit in WAL mode is synced only with synchronous=FULL; NORMAL, its usual partner, may
    // lose the last commits to a power cut.
    // Turning a new file to WAL takes the file for itself and, unlike a write, does not wait for
    // the busy timeout: a second bench opening the same new store at that moment is told "database
    // is locked" at once. It waits here as it would for a write.
    const QDeadlineTimer patience(kBusyWaitMs);
    for (;;) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
            break;
        }
        const QString code = query.lastError().nativeErrorCode();
        if ((code != QLatin1String("5") && code != QLatin1String("6")) || patience.hasExpired()) {
            *error = StoreFailure(query.lastError());
            return false;
        }
        QThread::msleep(10);
    }
    return RunStatements(db, {"PRAGMA synchronous=FULL"}, error);
}

std::unique_ptr<StoreClaim> SqliteStore::claim(QSqlDatabase&, std::uint16_t id, QString* error) {
    const int fd = ::open(QFile::encodeName(m_path + "-claims").constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        *error = Tr(msg::kStoreFailed).arg(m_path + "-claims: " + FileErrorText(errno));
        return nullptr;
    }
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = id;
    byte.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &byte) != 0) {
        const int why = errno;
        ::close(fd);
        if (why != EAGAIN && why != EACCES) {
            *error = Tr(msg::kStoreFailed).arg(m_path + "-claims: " + FileErrorText(why));
        }
        return nullptr;
    }
    return std::make_unique<ByteLock>(fd);
}

} // namespace tvk58::cli
