// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// A failure of an asynchronous operation. The text is what callers print or show; it is kept as
// QString so Chinese messages from the server survive unchanged.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &text);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The server no longer accepts the teacher's sign-in. Its text is the hint the teacher is shown.
class LoginExpiredError : public AppError
{
public:
    LoginExpiredError();
    static QString hintText();
};

// A failure that stops start-up before the application root is shown, with what the person who
// started the application can do about it (shown next to the failure).
class StartupError : public AppError
{
public:
    StartupError(const QString &text, QString remedy);
    const QString &remedy() const { return m_remedy; }

private:
    QString m_remedy;
};

// The description of a failure as the system prints it: the text of an AppError, the message of
// any other standard exception (invalid-argument errors included).
QString describeError(const std::exception &error);
QString describeError(std::exception_ptr error);
