// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The one diagnostics sink: plain lines on standard output, no levels, no log file. Tests install a
// capture to assert exact lines and that no secret is ever printed.
class Console
{
public:
    static void print(const QString &line);
    // A line already in UTF-8 (a long one, made on a worker thread): standard output takes its
    // bytes as they are; a sink gets it decoded.
    static void printUtf8(const QByteArray &line);

    using Sink = std::function<void(const QString &line)>;
    // Replaces the sink and returns the previous one (an empty sink means standard output).
    static Sink setSink(Sink sink);
};

// Collects every console line while it lives; lines still reach the previous sink.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &line) const { return m_lines.contains(line); }
    bool mentions(const QString &text) const;
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    Console::Sink m_previous;
};
