// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QTranslator>

// The application's translation tables: per locale tag ("zh_CN", "en_US"), a table from key text
// to the text shown in that locale. Filled at start-up from the two JSON assets.
class Messages
{
public:
    using Table = QMap<QString, QString>;

    // Loads "assets/messages/cn.json" as zh_CN, then "assets/messages/en.json" as en_US, from
    // `assetsRoot` (the application's resources unless a test says otherwise). Fails when a file
    // is missing, is not JSON, is not an object or holds a value that is not a text; the table
    // of that locale is then not stored, and the second file is not read when the first fails.
    QCoro::Task<> init(QString assetsRoot = QStringLiteral(":/"));
    QCoro::Task<> load(QString locale, QString path);

    const QMap<QString, Table> &tables() const { return m_tables; }

private:
    QMap<QString, Table> m_tables;
};

// The single process-wide instance.
Messages &message();

// The translation service: answers Qt's translation lookups (qsTr) from the tables of `message`
// for the current locale.
class MessagesTranslator : public QTranslator
{
public:
    MessagesTranslator(const QMap<QString, Messages::Table> &tables, const QString &locale);
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;
    bool isEmpty() const override { return m_table.isEmpty(); }

private:
    Messages::Table m_table;
};
