// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "errors.h"

// The text is kept twice: as UTF-8 in the base class for what(), and as a QString that
// describeError returns without decoding.
AppError::AppError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) { }

StartupError::StartupError(const QString &text, QString remedy)
    : AppError(text), m_remedy(std::move(remedy))
{ }

QString describeError(const std::exception &error)
{
    if (const auto *appError = dynamic_cast<const AppError *>(&error))
        return appError->text();
    return QString::fromUtf8(error.what());
}

QString describeError(std::exception_ptr error)
{
    // Rethrowing gives access to the object behind the pointer, which must not be null: rethrowing
    // a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return describeError(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

LoginExpiredError::LoginExpiredError() : AppError(hintText()) { }

QString LoginExpiredError::hintText()
{
    return QStringLiteral("登录已失效，需重新登录");
}
