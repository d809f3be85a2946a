// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "student_sim_process.h"

#include <QFile>
#include <QTest>

namespace {
// Runs the student program as a child process and lets a test observe it in two ways: by the
// marked lines it prints, collected in memory, and by the frame log it writes to a temporary
// folder, read from disk anew at each call. The waiting methods poll these while events are
// processed, so the test's own sockets and timers keep working meanwhile.
const QByteArray prefix = QByteArrayLiteral("student-sim: ");
}

StudentSimProcess::~StudentSimProcess()
{
    // The process must end before the members are destroyed, as the temporary folder goes before
    // the QProcess.
    stop();
}

QString StudentSimProcess::executable()
{
#ifdef CORVASSE_STUDENT_SIM
    return QStringLiteral(CORVASSE_STUDENT_SIM);
#else
    return {};
#endif
}

bool StudentSimProcess::start(const QUrl &server, const QString &code, const QString &classId,
                              const QStringList &options)
{
    if (executable().isEmpty()) {
        m_error = QStringLiteral("the student-sim target is not part of this build");
        return false;
    }
    // The folder is created when this object is constructed; a failure there is first reported
    // here.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder for the frame log");
        return false;
    }
    m_process.setProgram(executable());
    m_process.setArguments(
        QStringList { QStringLiteral("--server"), server.toString(), QStringLiteral("--code"), code,
                      QStringLiteral("--class-id"), classId, QStringLiteral("--frame-log"),
                      m_dir.filePath(QStringLiteral("frames.log")) }
        + options);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    return true;
}

void StudentSimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QStringList StudentSimProcess::output()
{
    m_stdout += m_process.readAllStandardOutput();
    QStringList lines;
    for (const QByteArray &line : m_stdout.split('\n')) {
        // Other output is left out: "student-sim: joined" is returned as "joined", and a line
        // without the prefix is skipped.
        if (line.startsWith(prefix))
            lines.append(QString::fromUtf8(line.mid(prefix.size())));
    }
    return lines;
}

bool StudentSimProcess::waitForLine(const QString &line, int timeoutMs)
{
    // Matches whole lines, and a line printed before the call counts as well.
    return QTest::qWaitFor([&] { return output().contains(line); }, timeoutMs);
}

int StudentSimProcess::waitForExit(int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs))
        return -1;
    // A crash or a kill gives -1, the same as a time-out.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QByteArrayList StudentSimProcess::frames() const
{
    QFile log(m_dir.filePath(QStringLiteral("frames.log")));
    // Until the log exists there are no frames, so waitForFrames() simply keeps polling.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // "a\nb\n" splits into "a", "b" and an empty piece, leaving two frames; "a\nb" leaves one.
    // Even an empty log gives one piece, so there is one to remove.
    QByteArrayList lines = log.readAll().split('\n');
    lines.removeLast(); // what follows the last line break: nothing, or a line still being written
    return lines;
}

bool StudentSimProcess::waitForFrames(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return frames().size() >= count; }, timeoutMs);
}
