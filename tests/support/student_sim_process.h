// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The built student-sim executable, playing the student client against a practice server (it
// reads the channel's address from the server's configuration). Every frame it receives is kept
// in a frame log of its own (--frame-log), so a test can compare them with what it sent.
class StudentSimProcess
{
public:
    StudentSimProcess() = default;
    ~StudentSimProcess();
    StudentSimProcess(const StudentSimProcess &) = delete;
    StudentSimProcess &operator=(const StudentSimProcess &) = delete;

    // Starts `student-sim --server <server> --code <code> --class-id <classId> <options>`;
    // false with errorString() when it does not start.
    bool start(const QUrl &server, const QString &code, const QString &classId,
               const QStringList &options = {});
    void stop();

    // Its standard-output lines so far, without the prefix "student-sim: ".
    QStringList output();
    // Waits (real time, at most `timeoutMs`) until it has written `line`.
    bool waitForLine(const QString &line, int timeoutMs = 10000);
    // Waits until it has exited; its exit code, or -1 when it is still running.
    int waitForExit(int timeoutMs = 10000);

    // The frames it has received, in order, byte for byte.
    QByteArrayList frames() const;
    // Waits until it has received `count` frames.
    bool waitForFrames(int count, int timeoutMs = 10000) const;

    QString errorString() const { return m_error; }
    static QString executable();

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QByteArray m_stdout;
    QString m_error;
};
