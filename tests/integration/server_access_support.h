// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Helpers shared by the server-access tests: a task watched while it runs, and signing in to the
// practice server through the endpoints.

#include "api/user_api.h"
#include "core/errors.h"
#include "data/app_data.h"
#include "test_util.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <memory>
#include <optional>

// Starts `task` without waiting, so a test can look at what happens while it runs.
template<typename T> class Started
{
public:
    explicit Started(QCoro::Task<T> task) : m_state(std::make_shared<State>())
    {
        [](QCoro::Task<T> inner, std::shared_ptr<State> state) -> QCoro::Task<> {
            try {
                state->value = co_await std::move(inner);
            } catch (const std::exception &error) {
                state->failure = describeError(error);
            }
            state->done = true;
        }(std::move(task), m_state);
    }

    bool done() const { return m_state->done; }
    // The failure's text; a null QString while running or after a success.
    QString failure() const { return m_state->failure; }
    const std::optional<T> &value() const { return m_state->value; }

private:
    struct State
    {
        bool done = false;
        QString failure;
        std::optional<T> value;
    };
    std::shared_ptr<State> m_state;
};

// The practice server's captcha answer (it runs with --captcha-answer) and a class password of
// its sample data.
inline const QString captchaAnswer = QStringLiteral("ABCD");
inline const QString classPassword = QStringLiteral("kaoshi101");

// Signs in through the endpoints and stores the record as the login screen does; the token.
inline QString signIn()
{
    const QJsonObject captcha = runTask(UserApi::captcha()).toObject();
    const QJsonObject answer
        = runTask(UserApi::login(QJsonObject {
                      { QStringLiteral("password"), classPassword },
                      { QStringLiteral("captcha"), captchaAnswer },
                      { QStringLiteral("captchaId"), captcha.value(QStringLiteral("captchaId")) },
                  }))
              .toObject();
    const QString token = answer.value(QStringLiteral("token")).toString();
    const QJsonObject user = answer.value(QStringLiteral("user")).toObject();
    runTask(LoginData::easySave([&](LoginData &record) {
        record.token = token;
        record.user = user.value(QStringLiteral("userName")).toString();
        record.examCode = user.value(QStringLiteral("examCode")).toString();
        record.id = user.value(QStringLiteral("email")).toString().toLongLong();
    }));
    return token;
}

// The practice server steered by the test, with its captcha answer and the key halves `k1` and
// `k2`.
inline QStringList practiceServerOptions(const QByteArray &k1, const QByteArray &k2)
{
    return { QStringLiteral("--test-control"),
             QStringLiteral("--captcha-answer"),
             captchaAnswer,
             QStringLiteral("--k1"),
             QString::fromLatin1(k1.toBase64()),
             QStringLiteral("--k2"),
             QString::fromLatin1(k2.toBase64()) };
}

// The id of the first student of a pulled exam.
inline int firstStudentId(const QJsonObject &exam)
{
    return exam.value(QStringLiteral("students"))
        .toArray()
        .first()
        .toObject()
        .value(QStringLiteral("student_id"))
        .toInt();
}
