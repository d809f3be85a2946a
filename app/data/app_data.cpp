// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "app_data.h"

#include "core/clock.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/platform.h"
#include "data/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {
// Keeps the login record as one JSON text in the secure store and gives it back only while it is
// unexpired. Reading runs from read() through decodeStored() and decode() to fromJson(); an
// AppError from bad content is caught in decodeStored() and becomes the empty record, while a
// failure of the store itself arises outside that `try` and reaches the caller. Updates go through
// easySave(), which renews the expiry; save() alone writes whatever expiry the record has.
const QString dateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString textMember(const QJsonObject &map, const QString &name)
{
    const QJsonValue value = map.value(name);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        throw AppError(QStringLiteral("member \"%1\" is not a text").arg(name));
    return value.toString();
}

// Missing and null both read as 0, so the caller cannot tell them from a stored 0; a value of
// another type throws.
qint64 integerMember(const QJsonObject &map, const QString &name)
{
    const QJsonValue value = map.value(name);
    if (value.isUndefined() || value.isNull())
        return 0;
    const std::optional<qint64> number = exactInteger(value);
    if (!number)
        throw AppError(QStringLiteral("member \"%1\" is not an integer").arg(name));
    return *number;
}

std::optional<QDateTime> dateMember(const QJsonObject &map, const QString &name)
{
    const QJsonValue value = map.value(name);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw AppError(QStringLiteral("member \"%1\" is not a text").arg(name));
    // The format carries no time zone, so the text is read as local time.
    QDateTime date = QDateTime::fromString(value.toString(), dateFormat);
    if (!date.isValid())
        throw AppError(QStringLiteral("member \"%1\" does not match %2: %3")
                           .arg(name, dateFormat, value.toString()));
    return date;
}

// A record without an expiry date counts as expired, and so does one that expires at this very
// millisecond.
bool notExpired(const LoginData &record)
{
    return record.expiryDate && record.expiryDate->toMSecsSinceEpoch() > Clock::instance().nowMs();
}
} // namespace

// The order of these reads decides which member an error names when several are bad. Missing
// members are no error: an empty object gives the empty record.
LoginData LoginData::fromJson(const QJsonObject &map)
{
    LoginData record;
    record.token = textMember(map, QStringLiteral("token"));
    record.themeName = textMember(map, QStringLiteral("themeName"));
    record.user = textMember(map, QStringLiteral("user"));
    record.examCode = textMember(map, QStringLiteral("examCode"));
    record.id = integerMember(map, QStringLiteral("id"));
    record.expiryDate = dateMember(map, QStringLiteral("expiryDate"));
    return record;
}

QString LoginData::toJson() const
{
    // Built by hand: the stored form fixes the member order, which QJsonObject would sort.
    auto quoted = [](const QString &text) {
        // QJsonDocument writes only arrays and objects, so the text is wrapped in an array to get
        // Qt's escaping and the brackets are then cut off: ["ab"] is 6 bytes, and the 4 from index
        // 1 are the quoted text.
        const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    };
    // The format stops at whole seconds, so milliseconds are lost and a record read back may not
    // compare equal to the one saved.
    const QString expiry
        = expiryDate ? quoted(expiryDate->toString(dateFormat)) : QStringLiteral("null");
    // All values go into one arg() call, which replaces the markers in a single pass; with chained
    // calls a "%2" inside a token would be taken for a marker.
    return QStringLiteral(
               R"({"token":%1,"user":%2,"id":%3,"themeName":%4,"examCode":%5,"expiryDate":%6})")
        .arg(quoted(token), quoted(user), QString::number(id), quoted(themeName), quoted(examCode),
             expiry);
}

// Works on the raw text, so it needs no successful decoding first. For {"token":"abc"} the name
// ends at 8 and the value's quote opens at 9 with only the colon between; the text up to 10 is
// copied, the asterisks are added, and copying resumes at 13 with the closing quote.
QString LoginData::masked(const QString &text)
{
    // Every JSON text in order: in valid JSON a '"' outside a text always starts one, so they
    // are found whole and never one inside another. A text followed by ':' names a member; the
    // value of each member whose name reads "token" once decoded ("tok\u0065n" too) is masked.
    static const QRegularExpression jsonTexts(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    auto namesToken = [](const QString &raw) {
        if (raw == QStringLiteral("token"))
            return true;
        // Without a backslash the raw name is already the decoded one, so only escaped names need
        // parsing.
        if (!raw.contains(u'\\'))
            return false;
        const std::optional<QJsonValue> name = parseJsonValue('"' + raw.toUtf8() + '"');
        return name && name->toString() == QStringLiteral("token");
    };
    QString result;
    qsizetype copied = 0;
    qsizetype previousEnd = 0;
    bool previousNamesToken = false;
    for (const QRegularExpressionMatch &match : jsonTexts.globalMatch(text)) {
        // A text is a value only if nothing but a colon and white space separates it from the name
        // before it.
        const bool isValue = previousNamesToken
            && QStringView(text).mid(previousEnd, match.capturedStart(0) - previousEnd).trimmed()
                == u":";
        previousEnd = match.capturedEnd(0);
        previousNamesToken = !isValue && namesToken(match.captured(1));
        if (!isValue)
            continue;
        result += QStringView(text).mid(copied, match.capturedStart(1) - copied);
        // An empty value stays empty, so the console shows that no token was stored.
        if (match.capturedLength(1) > 0)
            result += QStringLiteral("****");
        copied = match.capturedEnd(1);
    }
    return result + QStringView(text).mid(copied);
}

LoginData LoginData::decode(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("not JSON: ") + error.errorString());
    if (!document.isObject())
        throw AppError(QStringLiteral("not a JSON object"));
    return fromJson(document.object());
}

void LoginData::setExpiryToTomorrow()
{
    // Adds 24 hours of elapsed time, not a calendar day, so the local time of day can shift when
    // the clocks change.
    expiryDate = Clock::instance().now().addMSecs(86'400'000);
}

LoginData LoginData::decodeStored(const QString &text)
{
    try {
        LoginData record = decode(text);
        // An expired record leaves the `try` and is reported by invalid(); malformed content
        // prints its own message in the handler. Both end as the empty record.
        if (notExpired(record))
            return record;
    } catch (const AppError &error) {
        Console::print(QStringLiteral("Error decoding JSON: ") + error.text());
        return LoginData {};
    }
    return invalid();
}

LoginData LoginData::invalid()
{
    Console::print(QStringLiteral("Data is null or invalid"));
    return LoginData {};
}

QCoro::Task<LoginData> LoginData::read()
{
    const std::optional<QString> stored
        = co_await Platform::secureStore().read(QString::fromLatin1(storeKey));
    // Printed before decoding, so expired or malformed content shows up on the console too.
    Console::print(stored ? QStringLiteral("Stored login data: ") + masked(*stored)
                          : QStringLiteral("Stored login data: none"));
    co_return stored ? decodeStored(*stored) : invalid();
}

// When the stored record is expired or bad, `change` starts from the empty record, and members it
// does not set are saved empty. If the read fails, the failure is raised before anything is
// written.
QCoro::Task<> LoginData::easySave(std::function<void(LoginData &)> change)
{
    LoginData record = co_await read();
    change(record);
    record.setExpiryToTomorrow();
    co_await record.save();
}

// Not a coroutine itself: toJson() runs at the call, so the text holds the record as it stood
// then.
QCoro::Task<> LoginData::save() const
{
    return Platform::secureStore().write(QString::fromLatin1(storeKey), toJson());
}

QCoro::Task<> LoginData::clear()
{
    co_await Platform::secureStore().remove(QString::fromLatin1(storeKey));
    Console::print(QStringLiteral("Login data cleared."));
}
