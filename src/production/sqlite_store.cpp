#include "sqlite_store.h"

#include "files.h"
#include "messages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvk58::cli {

namespace {

// How long a bench waits for another's hold on the store's file when it opens the store; a record
// waits a second at a time, within a bound of its own, saying so.
constexpr int kBusyWaitMs = 10000;
constexpr int kBusyStepMs = 1000;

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

namespace {

// What the file at path holds, looked at without writing to it: nothing of another program's,
// nothing of a later version. A file that is empty or not there holds nothing yet.
bool inspect(const QString& path, QString* error) {
    static std::atomic<int> looks{0};
    const QString name = QStringLiteral("tvk58-inspect-%1").arg(++looks);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyWaitMs));
        QSqlQuery query(db);
        if (!db.open()) {
            *error = StoreFailure(db.lastError());
        } else if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
            *error = StoreFailure(query.lastError());
        } else {
            QStringList tables;
            while (query.next()) {
                tables << query.value(0).toString();
            }
            query.finish();
            if (!tables.contains(QLatin1String("schema_version"))) {
                ok = tables.isEmpty();
                if (!ok) {
                    *error = Tr(msg::kNotAStore);
                }
            } else if (!query.exec(QStringLiteral("SELECT max(version) FROM schema_version"))) {
                *error = StoreFailure(query.lastError());
            } else {
                const int version = query.next() ? query.value(0).toInt() : 0;
                ok = version <= ProductionStore::kSchemaVersion;
                if (!ok) {
                    *error = Tr(msg::kStoreNewer).arg(version).arg(ProductionStore::kSchemaVersion);
                }
            }
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

std::unique_ptr<ProductionStore> SqliteStore::Make(const QString& named, Missing missing,
                                                   QString* error) {
    // A link to a file not made yet is followed as SQLite will follow it when it makes the file:
    // the store is named by the file the link leads to, as every bench will name it once it is.
    QString path = named;
    for (int hops = 0; hops < 40 && QFileInfo(path).isSymLink() && !QFileInfo::exists(path); ++hops) {
        path = QFileInfo(path).symLinkTarget();
    }
    const QFileInfo given(path);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (errno != ENOENT || missing == Missing::Refuse) {
            *error = errno == ENOENT ? Tr(msg::kNoStoreHere) : FileErrorText(errno);
            return nullptr;
        }
        // A new file: named by its folder's real path, as every later name of it will be.
        const QString folder = given.absoluteDir().canonicalPath();
        if (folder.isEmpty()) {
            *error = FileErrorText(ENOENT);
            return nullptr;
        }
        return std::unique_ptr<ProductionStore>(new SqliteStore(QDir(folder).filePath(given.fileName())));
    }
    if (!S_ISREG(st.st_mode)) {
        *error = Tr(msg::kNotRegularFile);
        return nullptr;
    }
    // Two hard links are two names SQLite cannot tell for one file: each would get a journal of
    // its own beside it, and a claim beside each name would not exclude the other.
    if (st.st_nlink > 1) {
        *error = Tr(msg::kStoreHardLinks).arg(st.st_nlink);
        return nullptr;
    }
    if (st.st_size > 0 && !inspect(path, error)) {
        return nullptr;
    }
    return std::unique_ptr<ProductionStore>(new SqliteStore(given.canonicalFilePath()));
}

bool SqliteStore::busy(const QSqlError& error) const {
    return error.nativeErrorCode() == QLatin1String("5") ||
           error.nativeErrorCode() == QLatin1String("6");
}

void SqliteStore::configure(QSqlDatabase& db) const {
    db.setDatabaseName(m_path);
    // Another worker or bench writing its record holds the file's lock for a moment; wait for it.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyStepMs));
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
