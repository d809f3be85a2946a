// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// Deciphers question texts: Base64(IV (16 bytes) || AES-256-CBC with PKCS#7 padding), UTF-8
// plain bytes. The key is K1 (a setting) XOR K2 (handed out by the server's question-key
// endpoint and kept for seven days: the text under `cachedK2` in the secure store, valid until the
// epoch milliseconds under `k2CacheExpirationTimestamp` in the preferences). The key exists only
// during one call. A process-wide helper, hence only static members.
//
// A secure-store read is slow (a D-Bus round trip), so what the read found is also kept in memory:
// a K2, used while the stored expiry is still the one it came with and has not passed, or that
// nothing usable is stored. A new K2 stored replaces it; other stores registered drop it.
// Lookups that start while a read of the store is under way share that read: a unit's texts,
// deciphered at the same time, cost at most one read.
class EncryptionUtil
{
public:
    static constexpr auto cachedK2Key = "cachedK2";
    static constexpr auto expiryKey = "k2CacheExpirationTimestamp";
    static constexpr qint64 k2LifetimeMs = 604'800'000;

    // The plain text of `text`. Fails with the cause: K2 not to be had, bad Base64, a key half that
    // is not 32 bytes, a cipher text shorter than 16 bytes, or the cipher's own error.
    static QCoro::Task<QString> decryptAES256(QString text);
    // The key made from the K2 kept in memory while it counts; nothing when K2 would have to be
    // looked up first (decryptAES256 would wait for it). Fails as combineKey does.
    static std::optional<QByteArray> keptKey();

    // The kept K2 while valid, else a fresh one from the server (then kept).
    static QCoro::Task<QString> getK2();
    // The kept K2 when both it and its expiry are stored and the expiry is not before now (from
    // memory while that copy counts, else from the store).
    static QCoro::Task<std::optional<QString>> getCachedK2();
    // Keeps `k2` for seven days from now, in the stores and in memory.
    static QCoro::Task<> cacheK2(QString k2);
    // `server_key` of the question-key endpoint.
    static QCoro::Task<QString> fetchK2FromServer();
    // The plain text of `text` deciphered with `key` (the AES key itself). Fails with the cause:
    // bad Base64, a key that is not 32 bytes, a cipher text shorter than 16 bytes, or the cipher's
    // own error. (This and the three below are in encr_cipher.cpp, apart from the K2 lookup.)
    static QString decipherText(const QByteArray &key, const QString &text);
    // Deciphers texts under one key as decipherText does, making the key schedule once: a unit's
    // thousand texts share it. A key that is not 32 bytes fails at each text.
    class TextDecipherer
    {
    public:
        explicit TextDecipherer(QByteArray key);
        ~TextDecipherer();
        TextDecipherer(const TextDecipherer &) = delete;
        TextDecipherer &operator=(const TextDecipherer &) = delete;

        QString decipher(const QString &text);

    private:
        struct Schedule;
        QByteArray m_key;
        std::unique_ptr<Schedule> m_schedule; // made at the first text; dropped after a failure
    };
    // The bytes of strict Base64 text: any character outside the alphabet, bad padding or a bad
    // length fails (std::invalid_argument saying which).
    static QByteArray decodeBase64(const QString &text);
    // The AES key: K1 XOR `k2`, both decoded from Base64.
    static QByteArray combineKey(const QString &k2);
    // Byte-wise XOR of two sequences of the same length (`xor` is a C++ keyword).
    static QByteArray xorBytes(const QByteArray &a, const QByteArray &b);
};
