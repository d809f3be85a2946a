// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>

// Captchas waiting for a sign-in and the tokens of signed-in teachers. Both expire on the
// server's monotonic clock; expired entries are dropped when they are next looked at or when
// new ones are added.
class SessionStore
{
public:
    // The student a teacher is practising with: set by the last questions pull.
    struct Practice
    {
        int examId = 0;
        int studentId = 0;
        int unitId = 0;
    };

    struct Session
    {
        int classId = 0;
        qint64 expiresAtMs = 0;
        std::optional<Practice> practice;
    };

    enum class CaptchaCheck {
        Accepted,
        Wrong, // known and in time, but the answer differs
        Unknown, // never issued, already used, or expired
    };

    SessionStore(std::chrono::milliseconds tokenTtl, std::chrono::milliseconds captchaTtl);

    // Returns the new captcha's id.
    QString addCaptcha(const QString &answer);
    // Every check uses the captcha up, whatever its outcome. Letters compare case-insensitively.
    CaptchaCheck takeCaptcha(const QString &captchaId, const QString &reply);

    // Returns the new token.
    QString openSession(int classId);
    // Nothing for an unknown or expired token.
    Session *session(const QString &token);

    void clear();

private:
    qint64 nowMs() const { return m_clock.elapsed(); }
    void dropExpired();

    struct PendingCaptcha
    {
        QString answer;
        qint64 expiresAtMs = 0;
    };

    QElapsedTimer m_clock;
    std::chrono::milliseconds m_tokenTtl;
    std::chrono::milliseconds m_captchaTtl;
    QHash<QString, PendingCaptcha> m_captchas;
    QHash<QString, Session> m_sessions;
};
