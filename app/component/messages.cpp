// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "messages.h"

#include "core/errors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// Reads locale tables from JSON files into one shared store and answers translation lookups from
// them. init() loads its two locales one after the other, and a failure in load() is thrown as an
// AppError that reaches whoever awaits. A translator copies its table when constructed, so it has
// to be created after loading and does not see later loads.
Messages &message()
{
    static Messages instance;
    return instance;
}

QCoro::Task<> Messages::init(QString assetsRoot)
{
    if (!assetsRoot.endsWith(u'/'))
        assetsRoot += u'/';
    co_await load(QStringLiteral("zh_CN"), assetsRoot + QStringLiteral("assets/messages/cn.json"));
    co_await load(QStringLiteral("en_US"), assetsRoot + QStringLiteral("assets/messages/en.json"));
}

QCoro::Task<> Messages::load(QString locale, QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Unable to load asset: ") + path + QStringLiteral(" (")
                       + file.errorString() + u')');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(path + QStringLiteral(" is not JSON: ") + error.errorString());
    if (!document.isObject())
        throw AppError(path + QStringLiteral(" does not hold a JSON object"));

    // QJsonObject iterates in key order, not the file's; a table is looked up by key, so the
    // order it was written in does not matter.
    Table table;
    // Held in a variable because object() returns a new object on each call, while begin() and
    // end() must belong to the same one.
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            throw AppError(path + QStringLiteral(": the value of \"") + it.key()
                           + QStringLiteral("\" is not a text"));
        table.insert(it.key(), it.value().toString());
    }
    // Reached only when every entry passed; loading a locale again replaces its table.
    m_tables.insert(locale, table);
    co_return;
}

MessagesTranslator::MessagesTranslator(const QMap<QString, Messages::Table> &tables,
                                       const QString &locale)
{
    // "zh" picks the first table of that language ("zh_CN").
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        // Tables come in key order, so with "zh_CN" and "zh_TW" present, "zh" takes "zh_CN".
        // Without a match the table stays empty.
        if (it.key() == locale || it.key().section(u'_', 0, 0) == locale) {
            m_table = it.value();
            break;
        }
    }
}

QString MessagesTranslator::translate(const char *, const char *sourceText, const char *, int) const
{
    // An unknown key gives a null string, on which Qt falls back to the source text.
    return m_table.value(QString::fromUtf8(sourceText));
}
