// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Translation tables: both files loaded in order, and every malformed file a failure that keeps
// the table of that locale out.

#include "component/messages.h"
#include "test_util.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Returns void because QVERIFY leaves through a bare return; a failed open marks the test as
// failed, but the calling test still goes on to its next line.
void writeFile(const QString &path, const QByteArray &content)
{
    // QFile::open does not create folders, and a new QTemporaryDir has no assets/messages in it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bundledTablesLoad()
    {
        Messages messages;
        runTask(messages.init());
        // Keys are compared in locale order, en_US first, although cn.json is the file loaded
        // first.
        QCOMPARE(messages.tables().keys(),
                 (QStringList { QStringLiteral("en_US"), QStringLiteral("zh_CN") }));
        QVERIFY(!messages.tables().value(QStringLiteral("zh_CN")).isEmpty());
    }

    void sameKeyKeepsEachLocalesText()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("assets/messages/cn.json")), R"({"hello":"你好"})");
        writeFile(dir.filePath(QStringLiteral("assets/messages/en.json")), R"({"hello":"Hello"})");
        Messages messages;
        runTask(messages.init(dir.path()));
        QCOMPARE(messages.tables().value(QStringLiteral("zh_CN")).value(QStringLiteral("hello")),
                 QStringLiteral("你好"));
        QCOMPARE(messages.tables().value(QStringLiteral("en_US")).value(QStringLiteral("hello")),
                 QStringLiteral("Hello"));

        // The language alone, "zh", has to find the zh_CN table; the key goes in as the source
        // text, with an empty context and -1 for no plural count.
        MessagesTranslator translator(messages.tables(), QStringLiteral("zh"));
        QCOMPARE(translator.translate("", "hello", nullptr, -1), QStringLiteral("你好"));
    }

    void emptyObjectsGiveEmptyTables()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("assets/messages/cn.json")), "{}");
        writeFile(dir.filePath(QStringLiteral("assets/messages/en.json")), "{}");
        Messages messages;
        runTask(messages.init(dir.path()));
        // The size is what proves both locales were stored: value() on an absent locale would give
        // an empty table as well.
        QCOMPARE(messages.tables().size(), 2);
        QVERIFY(messages.tables().value(QStringLiteral("en_US")).isEmpty());
    }

    void malformedFilesFail_data()
    {
        QTest::addColumn<QByteArray>("cn");
        QTest::addColumn<QByteArray>("en");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("storedLocales");
        const QByteArray good = R"({"k":"v"})";
        // A bad cn.json stops the load before en.json is stored, so even a good English file
        // leaves no locales here.
        QTest::newRow("number value")
            << QByteArray(R"({"k":1})") << good << QStringLiteral("is not a text") << QStringList();
        QTest::newRow("not JSON") << QByteArray("k=v") << good << QStringLiteral("is not JSON")
                                  << QStringList();
        QTest::newRow("array") << QByteArray(R"(["v"])") << good
                               << QStringLiteral("does not hold a JSON object") << QStringList();
        // The null QByteArray() stands for a file that is not written at all. cn.json was already
        // loaded by then, so zh_CN stays although init fails.
        QTest::newRow("english missing")
            << good << QByteArray() << QStringLiteral("Unable to load asset")
            << QStringList { QStringLiteral("zh_CN") };
        QTest::newRow("english null value")
            << good << QByteArray(R"({"k":null})") << QStringLiteral("is not a text")
            << QStringList { QStringLiteral("zh_CN") };
    }
    void malformedFilesFail()
    {
        QFETCH(QByteArray, cn);
        QFETCH(QByteArray, en);
        QFETCH(QString, failure);
        QFETCH(QStringList, storedLocales);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("assets/messages/cn.json")), cn);
        // Tests isNull, not isEmpty, so that a row could still ask for an existing file of zero
        // bytes with QByteArray("").
        if (!en.isNull())
            writeFile(dir.filePath(QStringLiteral("assets/messages/en.json")), en);
        Messages messages;
        const QString error = failureOf(messages.init(dir.path()));
        QVERIFY2(error.contains(failure), qPrintable(error));
        // Checked after the failure: the tables hold exactly the locales completed before it, with
        // no entry for the malformed one.
        QCOMPARE(messages.tables().keys(), storedLocales);
    }
};

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
