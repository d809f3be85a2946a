// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "routes.h"
#include "session_store.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>
#include <optional>
#include <utility>

class QHttpServerRequest;
struct PracticeState;
struct SampleClass;

// A value read from a request, or the refusal to answer with when the request does not hold one.
template<typename T> class Checked
{
public:
    Checked(T value) : m_value(std::move(value)) { }
    Checked(Envelope refusal) : m_refusal(std::move(refusal)) { }

    explicit operator bool() const { return m_value.has_value(); }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }
    const Envelope &refusal() const { return m_refusal; }

private:
    std::optional<T> m_value;
    Envelope m_refusal;
};

// The teacher a request's X-Token belongs to. Refused with the expired-login code for no token,
// an unknown or expired one, and for every token while the steering expires them.
struct Signin
{
    SessionStore::Session *session = nullptr;
    const SampleClass *schoolClass = nullptr;
};
Checked<Signin> signedIn(PracticeState &state, const QHttpServerRequest &request);

// The request body, which must be a JSON object.
Checked<QJsonObject> jsonBody(const QHttpServerRequest &request);
Checked<QJsonObject> jsonBody(const QByteArray &body);

// A member of a body that must be present, not null, and a text or a whole number.
Checked<QString> requiredText(const QJsonObject &body, const QString &field);
Checked<int> requiredInteger(const QJsonObject &body, const QString &field);

// A query parameter such as student_id that must be present, not blank, and a decimal integer.
Checked<int> queryId(const QUrlQuery &query, const QString &key);

// A JSON number without a fractional part that fits an int.
std::optional<int> integerOf(const QJsonValue &value);
