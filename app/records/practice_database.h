// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QLockFile>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

// The file that keeps the practice records: one SQLite database per user
// (`<application data>/practices.sqlite`), readable and writable by its owner only, in WAL mode
// with foreign keys on. A lock file beside it (`practices.sqlite.lock`) is held while it is open,
// so a second Corvasse leaves it alone; a lock left by a killed process is taken over.
//
// Opening never fails the caller; it ends in one of two states:
//   - open: usable. A file from an earlier schema version has been brought up to this one; a
//     damaged file (not a database, or failing its quick check) has been moved aside, kept as
//     `practices.sqlite.damaged-YYYYMMDD-HHMMSS` with its -wal and -shm, and a new one started.
//   - off: no recording in this run. The file is held by another Corvasse, cannot be created or
//     written, or comes from a newer Corvasse (then it is not touched at all).
// A write that fails later (a full disk, a file made read-only) turns the records off as well.
// Moving a damaged file aside and going off each print one console line and show one hint.
//
// The schema (version 2, kept in `PRAGMA user_version`):
//   practices  one row a practice: class, exam, student, unit, when it began (wall time, ms since
//              the epoch), the countdown's time used as last recorded, and how it ended (no end
//              reason while it is under way)
//   events     the practice's timeline in order (questions shown, countdown operations, ends),
//              deleted with their practice
// Version 1 lacked the segment length of an event, the detail of an end, and the index of
// practices by student.
class PracticeDatabase : public QObject
{
    Q_OBJECT
public:
    static constexpr int schemaVersion = 2;

    // Opens (or creates) the database at `path`. `connectOptions` are added to Qt's SQLite
    // connect options (for example "QSQLITE_OPEN_READONLY").
    explicit PracticeDatabase(const QString &path, const QString &connectOptions = QString(),
                              QObject *parent = nullptr);
    ~PracticeDatabase() override;

    // `<application data>/practices.sqlite`, unless another path has been set in its place.
    static QString defaultPath();
    // Puts `path` in place of the default (tests keep their files in a temporary folder); an empty
    // path restores it.
    static void setDefaultPath(const QString &path);

    const QString &path() const { return m_path; }
    bool isOpen() const { return m_open; }
    // Why the records are off, in a few words; empty while open.
    const QString &offReason() const { return m_offReason; }
    // The same for the teacher, as the hint showed it ("练习记录已停用：…"); empty while open.
    const QString &offHint() const { return m_offHint; }
    // The connection, for this layer's statements; not open while off.
    QSqlDatabase connection() const;

    // Closes the file and lets go of its lock; the records are off from then on, without a word.
    // Runs by itself when the application object goes (Qt SQL's own state goes soon after it).
    void close();

    // A write has been committed. Every `checkpointEvery` of them the write-ahead log is copied
    // into the file by a worker thread with a connection of its own, so no commit on the UI thread
    // waits for that copy and its flush to the disk.
    void committed();
    // Waits until a copy under way has ended (tests, and closing).
    void waitForCheckpoint();
    static constexpr int checkpointEvery = 100;

    // A write (`what`) failed with `error`: the records go off for the rest of the run, with their
    // console line and hint.
    void writeFailed(const QString &what, const QSqlError &error);

Q_SIGNALS:
    // Practices were deleted (through the read API).
    void practicesRemoved();
    // The records are going off: statements prepared on the connection must go now, before it
    // closes.
    void goingOff();

private:
    void open(const QString &connectOptions);
    // What is wrong with the file's first bytes (empty when they are SQLite's, or it is empty).
    QString headerProblem() const;
    // Opens the connection and checks the file. Returns what is wrong, empty when usable; sets
    // `damaged` when the file is no database or a damaged one, and `version` to its schema
    // version.
    QString openConnection(const QString &connectOptions, bool &damaged, int &version);
    // Brings a file of schema `version` (0: a new file) to this one; false when that failed.
    bool migrate(int version);
    // Runs `statements` in order, in one transaction if asked; the first error (none on success).
    // Holds no handle of the connection when it returns.
    QSqlError runAll(const QStringList &statements, bool inOneTransaction);
    // The damaged file's new name, or empty when it could not be moved.
    QString moveAsideDamaged();
    void closeConnection();
    void turnOff(const QString &reason, const QString &hint);

    QString m_path;
    QString m_connectionName;
    std::unique_ptr<QLockFile> m_lock;
    bool m_open = false;
    bool m_connected = false; // the connection is registered with Qt SQL
    QString m_offReason;
    QString m_offHint;
    int m_commitsSinceCheckpoint = 0;
    // Set while a worker copies the log; shared with it, as it may outlive this.
    std::shared_ptr<std::atomic_bool> m_checkpointing = std::make_shared<std::atomic_bool>(false);
};
