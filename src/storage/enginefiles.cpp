// Whole files: a new empty file, and compaction into a copy or in place.

#include "engineprivate.h"

#include "keyderivation.h"
#include "querydialect.h"

#include "platform/log.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace storage {

using namespace detail;

QString unusedTemporaryPath(const QString &path)
{
    QString temporary;
    do {
        temporary = path
                    + u".%1-%2.tmp"_s.arg(QCoreApplication::applicationPid())
                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    } while (QFileInfo::exists(temporary));
    return temporary;
}

Result createDatabaseFile(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        return Result::failed(u"the file already exists: "_s + path);

    sqlite3 *db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK && !password.isEmpty()) {
        const QByteArray salt = keys::newSalt();
        QByteArray rawKey = rawKeyText(keys::fileKey(password.toUtf8(), salt), salt);
        rc = sqlite3_key(db, rawKey.constData(), int(rawKey.size()));
        rawKey.fill('\0');
        if (rc == SQLITE_OK)
            rc = keepSqlcipher3Format(db, CipherFormatFor::Main);
    }
    // Writing the header makes the file (and, when encrypted, its salt) exist on disk.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    const QString message = describe(db, rc);
    const platform::FileCause cause = rc == SQLITE_OK ? platform::FileCause::Unknown : causeOfEngineFailure(db, rc);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        QFile::remove(path);
        platform::logFailure(u"database"_s, path, message);
        return Result::failed(message, cause);
    }
    return Result::done();
}

namespace {

// Writes a compacted copy of the open file to target, a new file made like any other (its own salt; the
// key derived for it is remembered, so attaching it costs no second derivation), and checks that every
// row arrived and the copy is sound. The target is a disposable file until the caller gives it its
// name, so it is written without a rollback journal. Returns the failure's description, empty on success;
// on failure the caller removes the target.
QString writeCompactedCopy(Database::Private *d, const QStringList &tables, const QString &target,
                           const QString &password, const std::function<void()> &whileWorking = {})
{
    sqlite3 *handle = d->db;
    if (const Result created = createDatabaseFile(target, password); !created) {
        d->cause = created.cause();
        return created.error().isEmpty() ? u"the compacted file cannot be made"_s : created.error();
    }
    auto rawKey = rawKeyOfFile(target, password);
    if (!rawKey)
        return u"the target file cannot be read"_s;
    if (const int rc = attachWithKey(handle, target, u"compacted"_s, *rawKey); rc != SQLITE_DONE)
        return describe(handle, rc);
    d->error.clear();
    // The copy of a full group file takes seconds: the caller gets a turn every so often (to paint).
    struct Ticker
    {
        sqlite3 *handle;
        const std::function<void()> *work;
        Ticker(sqlite3 *h, const std::function<void()> *w) : handle(h), work(w)
        {
            if (*work)
                sqlite3_progress_handler(
                    handle, 200000,
                    [](void *p) {
                        (*static_cast<const std::function<void()> *>(p))();
                        return 0;
                    },
                    const_cast<std::function<void()> *>(work));
        }
        ~Ticker() { sqlite3_progress_handler(handle, 0, nullptr, nullptr); }
    } ticker(handle, &whileWorking);
    bool ok = d->exec(u"PRAGMA compacted.journal_mode = OFF"_s) && d->exec(u"BEGIN"_s)
              && d->exec(u"SELECT sqlcipher_export('compacted')"_s);
    if (ok) {
        Statement version(handle, u"PRAGMA main.user_version"_s);
        const qint64 v = version.prepared() && version.step() == SQLITE_ROW ? version.int64(0) : 0;
        ok = d->exec(u"PRAGMA compacted.user_version = "_s + QString::number(v)) && d->exec(u"COMMIT"_s);
    }
    if (!ok && !sqlite3_get_autocommit(handle))
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    // Every row must have arrived before the copy counts as done.
    for (const QString &t : tables) {
        if (!ok)
            break;
        Statement count(handle, u"SELECT (SELECT count(*) FROM main."_s + dialect::quoteName(t)
                                    + u") = (SELECT count(*) FROM compacted."_s + dialect::quoteName(t) + u')');
        ok = count.prepared() && count.step() == SQLITE_ROW && count.int64(0) == 1;
        if (!ok && d->error.isEmpty())
            d->error = u"the compacted copy lacks rows of "_s + t;
    }
    // The quick check reads every page and record of the copy; the full integrity check would also
    // compare each index with its table, which the export has just built from the rows themselves, at
    // about a third more time on a full group file.
    if (ok) {
        Statement check(handle, u"PRAGMA compacted.quick_check"_s);
        ok = check.prepared() && check.step() == SQLITE_ROW && check.text(0) == u"ok"_s;
        if (!ok && d->error.isEmpty())
            d->error = u"the compacted copy does not pass the integrity check"_s;
    }
    const QString message = d->error.isEmpty() && !ok ? u"the compacted copy cannot be written"_s : d->error;
    const bool detached = d->exec(u"DETACH DATABASE compacted"_s);
    if (!ok)
        return message;
    return detached ? QString() : d->error;
}

void removeWithJournal(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + u"-journal"_s);
}

} // namespace

Result compactDatabaseFile(const QString &source, const QString &target, const QString &password)
{
    if (QFileInfo::exists(target))
        return Result::failed(u"the target file already exists: "_s + target);
    Database db;
    if (!db.open(source, Access::Exclusive, password))
        return Result::failed(db.errorText());
    const QString message = writeCompactedCopy(db.d.get(), db.tableNames(), target, password);
    db.close();
    if (message.isEmpty())
        return Result::done();
    removeWithJournal(target);
    return Result::failed(message);
}

Result checkDatabaseFile(const QString &path, const QString &password, QStringList &findings)
{
    findings.clear();
    Database db;
    if (!db.open(path, Access::SharedReadOnly, password))
        return Result::failed(db.errorText());
    sqlite3 *handle = db.d->db;
    QStringList pragmas{u"PRAGMA integrity_check"_s};
    if (!password.isEmpty())
        pragmas.append(u"PRAGMA cipher_integrity_check"_s);
    for (const QString &pragma : std::as_const(pragmas)) {
        Statement check(handle, pragma);
        if (!check.prepared())
            return Result::failed(describe(handle, check.prepareResult()));
        int rc = SQLITE_ROW;
        while ((rc = check.step()) == SQLITE_ROW) {
            const QString line = check.text(0);
            if (line != u"ok"_s)
                findings.append(line);
        }
        if (rc != SQLITE_DONE)
            return Result::failed(describe(handle, rc));
    }
    db.close();
    return Result::done();
}

Result compactDatabaseFileInPlace(const QString &path, const QString &temporaryPath, const QString &password,
                                  const std::function<void()> &beforeReplace, const std::function<void()> &whileWorking)
{
    Database db;
    // With the cause the engine or the system named (a full disk, a read-only folder, ...).
    const auto fail = [&db](const QString &message) { return Result::failed(message, db.failureCause()); };
    if (QFileInfo::exists(temporaryPath))
        return fail(u"the temporary file already exists: "_s + temporaryPath);
    if (!db.open(path, Access::Exclusive, password))
        return fail(db.errorText());
    const QString message = writeCompactedCopy(db.d.get(), db.tableNames(), temporaryPath, password, whileWorking);
    if (!message.isEmpty()) {
        db.close();
        removeWithJournal(temporaryPath);
        return fail(message);
    }
    // The compacted file takes the permissions of the file it replaces (a private file stays private).
    if (!QFile::setPermissions(temporaryPath, QFile::permissions(path))) {
        db.close();
        removeWithJournal(temporaryPath);
        return fail(u"the compacted copy cannot take the permissions of the file"_s);
    }
    if (beforeReplace)
        beforeReplace();
    // The file is still held: no one can have written to it since the copy was checked. rename() puts
    // the copy in its place in one step; until then the original stays whole under its own name.
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        const QString reason = QString::fromLocal8Bit(std::strerror(error));
        db.close();
        removeWithJournal(temporaryPath);
        platform::logFailure(u"compaction"_s, path, u"the compacted copy cannot take the file's name: "_s + reason);
        return Result::failed(u"the compacted copy cannot take the file's name: "_s + reason,
                              platform::fileCauseOfErrno(error));
    }
    db.close();
    QFile::remove(temporaryPath + u"-journal"_s);
    return Result::done();
}
} // namespace storage
