// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

// What survives of the teacher's sign-in between runs, stored as one JSON text under
// `teacher_data` in the secure credential store. A record counts only while its expiry lies
// strictly after the present moment; anything else reads as the empty record.
struct LoginData
{
    QString token;
    QString themeName;
    QString user;
    QString examCode;
    qint64 id = 0;
    std::optional<QDateTime> expiryDate;

    static constexpr auto storeKey = "teacher_data";

    // The stored record if valid, else the empty record. Bad stored content is printed and never
    // fails; a store that cannot be reached does fail, and nothing is erased.
    static QCoro::Task<LoginData> read();
    // Reads, applies `change`, renews the expiry for 24 hours and saves.
    static QCoro::Task<> easySave(std::function<void(LoginData &)> change);
    // Removes the stored entry.
    static QCoro::Task<> clear();

    QCoro::Task<> save() const;
    void setExpiryToTomorrow();
    // The stored form, members in a fixed order, without white space.
    QString toJson() const;
    // Reads a decoded object; throws AppError describing the first member of the wrong type or
    // form.
    static LoginData fromJson(const QJsonObject &map);
    // Reads a stored text (any expiry); throws AppError saying why it holds no record: not
    // JSON, not an object, or as fromJson.
    static LoginData decode(const QString &text);
    // The stored text with the value of every member named "token" (however its name is
    // escaped) replaced by asterisks, fit for the console.
    static QString masked(const QString &text);

    bool operator==(const LoginData &) const = default;

private:
    // The record a stored text holds if it is valid, else the empty record; prints why not.
    static LoginData decodeStored(const QString &text);
    static LoginData invalid();
};
