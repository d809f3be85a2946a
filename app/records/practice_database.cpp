// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_database.h"

#include "core/clock.h"
#include "core/console.h"
#include "ex/ex_hint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThreadPool>

namespace {
// Opens, checks, upgrades and closes the SQLite file behind the practice records. The constructor
// runs the whole opening: lock, file, header check, connection, settings, schema; a step that
// cannot be completed ends in turnOff(), which keeps the reason. After that, committed() counts
// writes and now and then hands the log's copy to a pool thread, sharing only the path and an
// atomic flag with it. Closing has a fixed order: goingOff() lets the holders of statements drop
// them, the worker is waited for, the connection is closed and unregistered, and the lock file
// goes last.
QString &defaultPathOverride()
{
    static QString path;
    return path;
}

// SQLite's primary result codes met here (the driver may report extended ones).
enum SqliteCode { readOnly = 8, corrupt = 11, full = 13, cantOpen = 14, notADb = 26 };

// The low byte of an extended code is its primary code: 1032 & 0xff is 8, readOnly. A code that is
// not a number becomes 0 and matches none of the enum.
int primaryCode(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

// The current schema, as a new file gets it.
const char *const createSchema[] = {
    R"(CREATE TABLE practices (
        id INTEGER PRIMARY KEY,
        class_id TEXT NOT NULL,
        exam_id INTEGER NOT NULL,
        exam_name TEXT NOT NULL,
        student_id INTEGER NOT NULL,
        student_name TEXT NOT NULL,
        job_code TEXT NOT NULL,
        position TEXT NOT NULL,
        unit_id INTEGER NOT NULL,
        unit_name TEXT NOT NULL,
        started_at INTEGER NOT NULL,
        used_ms INTEGER NOT NULL DEFAULT 0,
        ended_at INTEGER,
        duration_ms INTEGER,
        end_reason TEXT,
        end_detail TEXT))",
    "CREATE INDEX practices_by_start ON practices (started_at)",
    "CREATE INDEX practices_by_student ON practices (student_id, started_at)",
    R"(CREATE TABLE events (
        id INTEGER PRIMARY KEY,
        practice_id INTEGER NOT NULL REFERENCES practices (id) ON DELETE CASCADE,
        kind TEXT NOT NULL,
        at INTEGER NOT NULL,
        offset_ms INTEGER NOT NULL,
        question_index INTEGER,
        question_title TEXT,
        remaining_ms INTEGER,
        used_ms INTEGER,
        segment_ms INTEGER,
        end_reason TEXT,
        detail TEXT))",
    "CREATE INDEX events_by_practice ON events (practice_id, id)",
};

// From version 1 to 2: the segment length and detail of an event, the detail of an end, the
// index of practices by student.
const char *const fromVersion1[] = {
    "ALTER TABLE events ADD COLUMN segment_ms INTEGER",
    "ALTER TABLE events ADD COLUMN detail TEXT",
    "ALTER TABLE practices ADD COLUMN end_detail TEXT",
    "CREATE INDEX practices_by_student ON practices (student_id, started_at)",
};

// Runs `statement`; the error, which is invalid on success.
QSqlError run(const QSqlDatabase &db, const QString &statement)
{
    // Local, so the statement is finished and released before a caller commits, rolls back or
    // closes.
    QSqlQuery query(db);
    if (query.exec(statement))
        return {};
    return query.lastError();
}

QString describe(const QSqlError &error)
{
    return error.text().trimmed();
}

// The hint of a write refused by the system with `error`.
QString hintForWrite(const QSqlError &error)
{
    switch (primaryCode(error)) {
    case full:
        return QStringLiteral("练习记录已停用：磁盘空间已满");
    case readOnly:
    case cantOpen:
        return QStringLiteral("练习记录已停用：记录文件不可写入");
    default:
        return QStringLiteral("练习记录已停用：无法写入记录文件");
    }
}
} // namespace

PracticeDatabase::PracticeDatabase(const QString &path, const QString &connectOptions,
                                   QObject *parent)
    : QObject(parent), m_path(path)
{
    // Qt SQL finds connections by name across the whole process, and adding one under a name in
    // use replaces the earlier one. The count gives each object a name of its own.
    static int opened = 0;
    m_connectionName = QStringLiteral("practices-%1").arg(++opened);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QObject::destroyed, this, &PracticeDatabase::close);
    // A goingOff() emitted during this call reaches nobody, since no one can have connected yet;
    // whoever creates the object asks isOpen() afterwards.
    open(connectOptions);
}

PracticeDatabase::~PracticeDatabase()
{
    // No goingOff() is emitted here, so statements on the connection must be gone before this
    // object is destroyed. m_lock is let go after this body, when the members are destroyed.
    closeConnection();
}

QString PracticeDatabase::defaultPath()
{
    if (!defaultPathOverride().isEmpty())
        return defaultPathOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/practices.sqlite");
}

void PracticeDatabase::setDefaultPath(const QString &path)
{
    defaultPathOverride() = path;
}

QSqlDatabase PracticeDatabase::connection() const
{
    // The false keeps Qt from opening the connection as a side effect of looking it up.
    return QSqlDatabase::database(m_connectionName, false);
}

void PracticeDatabase::open(const QString &connectOptions)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        turnOff(QStringLiteral("cannot create the folder ") + folder,
                QStringLiteral("练习记录已停用：无法创建记录文件夹"));
        return;
    }
    m_lock = std::make_unique<QLockFile>(m_path + QStringLiteral(".lock"));
    // Only a lock whose process is gone is stale, however old.
    m_lock->setStaleLockTime(0);
    // Does not wait: a file in use turns the records off at once instead of holding up the caller.
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host;
            QString application;
            m_lock->getLockInfo(&pid, &host, &application);
            turnOff(m_path + QStringLiteral(" is in use by another Corvasse (process %1)").arg(pid),
                    QStringLiteral("练习记录已停用：记录文件正被另一个 Corvasse 使用"));
        } else {
            turnOff(QStringLiteral("cannot write in ") + folder,
                    QStringLiteral("练习记录已停用：记录文件夹不可写入"));
        }
        m_lock.reset();
        return;
    }

    // A new file is made for its owner alone before SQLite writes anything into it.
    if (!QFileInfo::exists(m_path)) {
        QFile file(m_path);
        // NewOnly fails if the file has appeared since the check above, so an existing one is
        // never emptied.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            turnOff(QStringLiteral("cannot create ") + m_path + QStringLiteral(": ")
                        + file.errorString(),
                    QStringLiteral("练习记录已停用：记录文件夹不可写入"));
            return;
        }
        // The file stays empty, which SQLite takes for a new database with user_version 0;
        // migrate() then creates the tables.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A file that is no SQLite database is not given to SQLite at all: closing it there would
    // delete a -wal and -shm beside it.
    bool damaged = false;
    int version = 0;
    QString problem = headerProblem();
    if (!problem.isEmpty())
        damaged = true;
    else
        problem = openConnection(connectOptions, damaged, version);
    if (damaged) {
        // The connection must let go of the file before it is renamed. After a failed header check
        // none was opened, and this does nothing.
        closeConnection();
        const QString keptAs = moveAsideDamaged();
        if (keptAs.isEmpty()) {
            turnOff(m_path + QStringLiteral(" is damaged (") + problem
                        + QStringLiteral(") and could not be moved aside"),
                    QStringLiteral("练习记录已停用：记录文件已损坏，且无法另存"));
            return;
        }
        Console::print(QStringLiteral("Practice records: ") + m_path
                       + QStringLiteral(" was damaged (") + problem + QStringLiteral("); kept as ")
                       + keptAs + QStringLiteral(", and a new one started"));
        ExHint::toHint(QStringLiteral("练习记录文件已损坏，已另存为 ")
                       + QFileInfo(keptAs).fileName() + QStringLiteral("，并新建了记录文件"));
        // Registers the same connection name again, which closeConnection() has freed, and resets
        // `damaged` and `version`. The fresh file gives version 0. There is no second move aside:
        // a problem now turns the records off.
        problem = openConnection(connectOptions, damaged, version);
    }
    if (!problem.isEmpty()) {
        turnOff(QStringLiteral("cannot open ") + m_path + QStringLiteral(": ") + problem,
                QStringLiteral("练习记录已停用：无法打开记录文件"));
        return;
    }
    // Tested before the settings below, because switching to WAL mode is itself a change to the
    // file.
    if (version > schemaVersion) {
        // Written by a newer Corvasse: left exactly as it is.
        turnOff(m_path
                    + QStringLiteral(" has schema version %1, newer than this Corvasse knows (%2)")
                          .arg(version)
                          .arg(schemaVersion),
                QStringLiteral("练习记录已停用：记录文件来自更新版本的 Corvasse"));
        return;
    }
    // The log is copied into the file by committed(), on a worker thread, not at the commit that
    // happens to fill it: that copy waits on the disk for 10 ms and more.
    QStringList statements { QStringLiteral("PRAGMA journal_mode=WAL"),
                             QStringLiteral("PRAGMA synchronous=NORMAL"),
                             QStringLiteral("PRAGMA wal_autocheckpoint=0"),
                             QStringLiteral("PRAGMA foreign_keys=ON") };
    // Run outside a transaction, since SQLite does not change the journal mode or foreign key
    // enforcement inside one. Enforcement belongs to the connection, not the file, so it has to be
    // set at each opening.
    if (const QSqlError error = runAll(statements, false); error.isValid()) {
        writeFailed(QStringLiteral("its settings"), error);
        return;
    }
    // On failure migrate() has already turned the records off through writeFailed().
    if (version < schemaVersion && !migrate(version))
        return;
    // Set last, so isOpen() is true only once the lock, the checks, the settings and the schema
    // have all succeeded.
    m_open = true;
}

QString PracticeDatabase::headerProblem() const
{
    QFile file(m_path);
    // A file that cannot be read is not called damaged here; openConnection() meets the same
    // obstacle and reports it. An empty file is a new one.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    // The length is given because the text alone counts 15 characters and would leave out the zero
    // byte. A file shorter than 16 bytes reads short and does not match.
    static const QByteArray header("SQLite format 3", 16); // with its closing zero byte
    if (file.read(header.size()) == header)
        return {};
    return QStringLiteral("not an SQLite database");
}

QString PracticeDatabase::openConnection(const QString &connectOptions, bool &damaged, int &version)
{
    // Reset here because open() may call this twice with the same variables.
    damaged = false;
    version = 0;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // Set before opening is tried, so closeConnection() also unregisters a connection that failed
    // to open.
    m_connected = true;
    db.setDatabaseName(m_path);
    db.setConnectOptions(connectOptions);
    if (!db.open())
        return describe(db.lastError());
    QSqlQuery query(db);
    // Only codes 26 and 11 count as damage, extended forms included: 267 & 0xff is 11. With any
    // other error the file may be sound, and it must not be moved aside.
    const auto failedWith = [&damaged](const QSqlError &error) {
        const int code = primaryCode(error);
        damaged = code == notADb || code == corrupt;
        return describe(error);
    };
    // SQLite reads the file at the first statement rather than on opening, so a damaged header
    // tends to show up here.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failedWith(query.lastError());
    version = query.value(0).toInt();
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return failedWith(query.lastError());
    // A sound file answers with the single row "ok"; otherwise the first row names a problem and
    // goes into the message.
    const QString verdict = query.next() ? query.value(0).toString() : QString();
    if (verdict != u"ok") {
        damaged = true;
        return QStringLiteral("quick check: ") + verdict;
    }
    // Version 0 is a new, empty file; one with tables of its own is not ours.
    if (version == 0 && query.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema"))
        && query.next() && query.value(0).toInt() > 0) {
        // Treated as damage so that open() moves the file aside whole instead of adding tables to
        // it.
        damaged = true;
        return QStringLiteral("tables of another program");
    }
    return {};
}

bool PracticeDatabase::migrate(int version)
{
    QStringList statements;
    // Taken by reference so that each array keeps its length; the two lists differ in size.
    const auto add = [&statements](const auto &list) {
        for (const char *statement : list)
            statements.append(QString::fromLatin1(statement));
    };
    // Each list must lead from its version straight to the current schema, as only one of them
    // runs. A change to the schema therefore needs both createSchema and the upgrade lists
    // adapted.
    if (version == 0)
        add(createSchema);
    else if (version == 1)
        add(fromVersion1);
    // Part of the same transaction as the changes: if one fails, the file keeps its old tables and
    // its old number, and the next run starts the upgrade again.
    statements.append(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
    if (const QSqlError error = runAll(statements, true); error.isValid()) {
        writeFailed(QStringLiteral("the schema"), error);
        return false;
    }
    if (version > 0)
        Console::print(QStringLiteral("Practice records: %1 brought from schema version %2 to %3")
                           .arg(m_path)
                           .arg(version)
                           .arg(schemaVersion));
    return true;
}

QSqlError PracticeDatabase::runAll(const QStringList &statements, bool inOneTransaction)
{
    QSqlDatabase db = connection();
    if (inOneTransaction && !db.transaction())
        return db.lastError();
    for (const QString &statement : statements) {
        if (const QSqlError error = run(db, statement); error.isValid()) {
            // `error` is a copy taken before the rollback. Without a transaction, the statements
            // that ran before the failing one stay in effect.
            if (inOneTransaction)
                db.rollback();
            return error;
        }
    }
    if (inOneTransaction && !db.commit()) {
        // Copied first, because the rollback may replace the connection's last error.
        const QSqlError error = db.lastError();
        db.rollback();
        return error;
    }
    return {};
}

QString PracticeDatabase::moveAsideDamaged()
{
    const QString stamp = Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".damaged-") + stamp;
    // Never over an earlier one moved aside in the same second.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(target + QStringLiteral("-wal"));
         ++n)
        target = m_path + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(m_path, target))
        return {};
    // The log follows its database under the new name; left behind, it would lie beside the new
    // file as if it were that one's.
    for (const QString &suffix : { QStringLiteral("-wal"), QStringLiteral("-shm") })
        if (QFileInfo::exists(m_path + suffix))
            QFile::rename(m_path + suffix, target + suffix);
    // The new file, for its owner alone as well.
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    file.close();
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

void PracticeDatabase::committed()
{
    // The count goes on while a copy is running. Commits 1 to 99 return here and the 100th starts
    // a copy; if the count reaches 100 again during a copy, the first commit after its end starts
    // the next.
    if (!m_open || ++m_commitsSinceCheckpoint < checkpointEvery || m_checkpointing->load())
        return;
    m_commitsSinceCheckpoint = 0;
    // Set before the task is queued, so waitForCheckpoint() also waits for one that has not begun.
    m_checkpointing->store(true);
    // Captures copies of the path and the shared flag, not `this`, so the task does not depend on
    // the object's life.
    QThreadPool::globalInstance()->start([path = m_path, running = m_checkpointing] {
        // A connection of the worker's own: a connection serves the thread that made it.
        static std::atomic_int made = 0;
        const QString name = QStringLiteral("practices-checkpoint-%1").arg(++made);
        {
            // The inner block destroys the query and the handle before removeDatabase(), which
            // needs the connection to be out of use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            // Without the existence check, opening would create an empty file where the database
            // has gone.
            if (QFileInfo::exists(path) && db.open()) {
                // Passive: it copies what no reader needs and waits for no one.
                QSqlQuery query(db);
                query.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            }
        }
        QSqlDatabase::removeDatabase(name);
        // Cleared only after the connection is removed, so a waiter knows the worker has let go of
        // the file.
        running->store(false);
        running->notify_all();
    });
}

void PracticeDatabase::waitForCheckpoint()
{
    // Blocks while the flag is true and returns at once when no copy is queued or running.
    m_checkpointing->wait(true);
}

void PracticeDatabase::writeFailed(const QString &what, const QSqlError &error)
{
    turnOff(QStringLiteral("cannot write ") + what + QStringLiteral(" to ") + m_path
                + QStringLiteral(": ") + describe(error),
            hintForWrite(error));
}

void PracticeDatabase::turnOff(const QString &reason, const QString &hint)
{
    // The first reason stays; later failures print nothing and show no second hint.
    if (!m_offReason.isEmpty())
        return;
    m_open = false;
    m_offReason = reason;
    m_offHint = hint;
    // Must come before closeConnection(), so that listeners can release their statements while the
    // connection exists. m_open is already false, so they see the records as off.
    Q_EMIT goingOff();
    closeConnection();
    Console::print(QStringLiteral("Practice records off: ") + reason);
    ExHint::toHint(hint);
}

void PracticeDatabase::close()
{
    // Silent if the records were off already, as their listeners have been told.
    if (m_open)
        Q_EMIT goingOff();
    m_open = false;
    if (m_offReason.isEmpty())
        m_offReason = QStringLiteral("closed");
    closeConnection();
    // Last, so that no other process gets the lock while the connection is still writing the log
    // back.
    m_lock.reset();
}

void PracticeDatabase::closeConnection()
{
    // Makes repeated calls harmless: turnOff(), close() and the destructor may each come here.
    if (!m_connected)
        return;
    m_connected = false;
    // The worker's connection goes first: the last connection to close copies the log into the
    // file and deletes it, and the file's lock is let go only after.
    waitForCheckpoint();
    {
        // The handle lives in its own block, since it must be gone before the name is removed.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}
