// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "console.h"

#include <cstdio>

namespace {
// A function-local static is built on first use, so a line printed while other static objects are
// still being initialised finds a constructed sink. It starts empty, which sends lines to standard
// output.
Console::Sink &currentSink()
{
    static Console::Sink sink;
    return sink;
}

void writeToStdout(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed after each line, so a reader on a pipe sees it at once.
    std::fflush(stdout);
}

void writeToStdout(const QString &line)
{
    writeToStdout(line.toUtf8());
}
} // namespace

void Console::print(const QString &line)
{
    if (const auto &sink = currentSink())
        sink(line);
    else
        writeToStdout(line);
}

void Console::printUtf8(const QByteArray &line)
{
    if (const auto &sink = currentSink())
        sink(QString::fromUtf8(line));
    else
        writeToStdout(line);
}

Console::Sink Console::setSink(Sink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

ConsoleCapture::ConsoleCapture()
{
    m_previous = Console::setSink([this](const QString &line) {
        m_lines.append(line);
        if (m_previous)
            m_previous(line);
        else
            writeToStdout(line);
    });
}

// Each capture puts back the sink it found, so nested captures must end in reverse order of their
// creation.
ConsoleCapture::~ConsoleCapture()
{
    Console::setSink(std::move(m_previous));
}

bool ConsoleCapture::mentions(const QString &text) const
{
    for (const QString &line : m_lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}
