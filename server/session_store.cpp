// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "session_store.h"

#include <QRandomGenerator>
#include <array>

namespace {

// Keeps pending captchas and open sessions in two hashes under random ids, each entry with its
// expiry on one clock. Adding an entry first sweeps expired ones out of both hashes; takeCaptcha()
// and session() still test the entry they find, since no timer removes it. randomHex() works in
// whole 32-bit words: 16 bytes are 4 words and give 32 hex digits, and 8 words are its limit.
QString randomHex(int bytes)
{
    std::array<quint32, 8> words {};
    const int count = bytes / 4;
    Q_ASSERT(count <= int(words.size()));
    QRandomGenerator::system()->fillRange(words.data(), count);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words.data()), count * 4).toHex());
}

} // namespace

SessionStore::SessionStore(std::chrono::milliseconds tokenTtl, std::chrono::milliseconds captchaTtl)
    : m_tokenTtl(tokenTtl), m_captchaTtl(captchaTtl)
{
    m_clock.start();
}

QString SessionStore::addCaptcha(const QString &answer)
{
    dropExpired();
    const QString id = randomHex(16);
    m_captchas.insert(id, { answer, nowMs() + m_captchaTtl.count() });
    return id;
}

SessionStore::CaptchaCheck SessionStore::takeCaptcha(const QString &captchaId, const QString &reply)
{
    const auto it = m_captchas.constFind(captchaId);
    if (it == m_captchas.constEnd())
        return CaptchaCheck::Unknown;
    // Copied before the erase, which invalidates the iterator. Erasing ahead of the expiry and
    // answer checks makes a captcha good for one try.
    const PendingCaptcha captcha = it.value();
    m_captchas.erase(it);
    if (captcha.expiresAtMs <= nowMs())
        return CaptchaCheck::Unknown;
    return captcha.answer.compare(reply.trimmed(), Qt::CaseInsensitive) == 0
        ? CaptchaCheck::Accepted
        : CaptchaCheck::Wrong;
}

QString SessionStore::openSession(int classId)
{
    dropExpired();
    const QString token = randomHex(32);
    m_sessions.insert(token, { classId, nowMs() + m_tokenTtl.count(), std::nullopt });
    return token;
}

SessionStore::Session *SessionStore::session(const QString &token)
{
    const auto it = m_sessions.find(token);
    if (it == m_sessions.end())
        return nullptr;
    // The moment of expiry counts as expired: a token opened at 1000 ms with a 5000 ms lifetime
    // works until 5999.
    if (it->expiresAtMs <= nowMs()) {
        m_sessions.erase(it);
        return nullptr;
    }
    // Points into the hash, so it must not be kept past a later openSession() or clear(), which
    // can move or remove entries.
    return &it.value();
}

void SessionStore::clear()
{
    m_captchas.clear();
    m_sessions.clear();
}

void SessionStore::dropExpired()
{
    const qint64 now = nowMs();
    m_captchas.removeIf([now](std::pair<const QString &, PendingCaptcha &> entry) {
        return entry.second.expiresAtMs <= now;
    });
    m_sessions.removeIf([now](std::pair<const QString &, Session &> entry) {
        return entry.second.expiresAtMs <= now;
    });
}
