// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// JSON numbers from outside: which ones stand for an integer, and their plain-text form.

#include "data/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <optional>

// Checks how JSON text from outside becomes integers, plain text and JSON bytes again. Qt Test
// runs a test slot once for each row its _data slot adds, so most cases are table rows and the
// slot holds only the comparison. Scalars go through parsed(), while lists and objects are parsed
// as whole documents and compared with Qt's own compact output. Objects that must keep their key
// order are built by hand and compared with literal bytes.
class TestJsonValues : public QObject
{
    Q_OBJECT

    // The value of "v" in `json`, as the parser reads it.
    static QJsonValue parsed(const char *json)
    {
        // QJsonDocument holds an array or an object at its top level, so a lone value is wrapped
        // first: 12 is parsed as {"v":12}. Text that doesn't parse gives an empty object and so an
        // undefined value.
        return QJsonDocument::fromJson(QByteArray(R"({"v":)") + json + '}').object().value(u"v");
    }

private Q_SLOTS:
    void exactIntegers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("isInteger");
        // Compared only where isInteger is true; the 0 in the other rows is a filler. The text
        // column is compared in every row.
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("small")           << "12"                   << true  << qint64(12)  << "12";
        QTest::newRow("negative")        << "-7"                   << true  << qint64(-7)  << "-7";
        QTest::newRow("whole double")    << "3.0"                  << true  << qint64(3)   << "3";
        QTest::newRow("exponent")        << "1e3"                  << true  << qint64(1000) << "1000";
        // A double can't hold 2^63 - 1 and would round it up to 2^63, so this row passes only
        // while the value stays an integer from parser to result.
        QTest::newRow("largest")         << "9223372036854775807"  << true  << std::numeric_limits<qint64>::max() << "9223372036854775807";
        QTest::newRow("smallest")        << "-9223372036854775808" << true  << std::numeric_limits<qint64>::min() << "-9223372036854775808";
        // One above the largest qint64, so it is held as a double. Its text is the shortest run of
        // digits that reads back as that double, filled up with zeros.
        QTest::newRow("2^63")            << "9223372036854775808"  << false << qint64(0)   << "9223372036854776000";
        QTest::newRow("huge")            << "1e300"                << false << qint64(0)   << "1e+300";
        QTest::newRow("huge negative")   << "-1e300"               << false << qint64(0)   << "-1e+300";
        QTest::newRow("fraction")        << "12.5"                 << false << qint64(0)   << "12.5";
        // A string of digits is still not a number. Its plain text is the content without the
        // quotes.
        QTest::newRow("text")            << "\"12\""               << false << qint64(0)   << "12";
        QTest::newRow("null")            << "null"                 << false << qint64(0)   << "null";
        QTest::newRow("bool")            << "true"                 << false << qint64(0)   << "true";
        // clang-format on
    }
    void exactIntegers()
    {
        QFETCH(QString, json);
        QFETCH(bool, isInteger);
        QFETCH(qint64, integer);
        QFETCH(QString, text);
        const QJsonValue value = parsed(json.toUtf8().constData());
        const std::optional<qint64> result = exactInteger(value);
        QCOMPARE(result.has_value(), isInteger);
        if (isInteger)
            QCOMPARE(*result, integer);
        QCOMPARE(jsonText(value), text);
    }

    // Lists and objects are written by jsonText's own writer; each must read character for
    // character as QJsonDocument writes it (the console's lines are compared from outside).
    void listsAndObjectsAreWrittenAsQtWritesThem_data()
    {
        QTest::addColumn<QByteArray>("json");
        // clang-format off
        QTest::newRow("escapes")        << QByteArray("[\"q\\\"uote\",\"back\\\\slash\",\"\\b\\f\\n\\r\\t\",\"\\u0001\\u001f\\u007f\",\"/\"]");
        QTest::newRow("CJK and pairs")  << QByteArray("[\"面试题\",\"\\ud83d\\ude00 emoji\",\"\xe2\x80\x9c\xe5\xbc\x95\xe2\x80\x9d\"]");
        QTest::newRow("lone halves")    << QByteArray(R"(["a\ud800b","\udc00","x\ud83d"])");
        // 9007199254740993 is 2^53 + 1, the first whole number a double can't hold.
        QTest::newRow("numbers")        << QByteArray("[0,-0,-0.0,3.0,12.5,1e3,1e300,-1e-300,9007199254740993,9223372036854775807,-9223372036854775808,9223372036854775808,0.1]");
        // QJsonObject sorts its keys, so z, a, m must come out as a, m, z, and the inner b, a as
        // a, b.
        QTest::newRow("nested, sorted") << QByteArray(R"({"z":[{"b":null,"a":true}],"a":{"":false},"m":[]})");
        QTest::newRow("empty")          << QByteArray("[[],{},\"\"]");
        // Long texts, whose plain runs are looked at eight characters at a time.
        QTest::newRow("long texts")     << QByteArray("[\"abcdefghij\\\"klmnopqrstuvwxyz面试题面试题\\\\0123456789\\u001f\",\"0123456789abcdef\\ud83d\\ude00ghijklmnop\\n\",\"0123456789\\udc00abcdefghij\"]");
        // clang-format on
    }
    void listsAndObjectsAreWrittenAsQtWritesThem()
    {
        QFETCH(QByteArray, json);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        // Stops on a mistyped row here, where it shows as a parse error and not as a puzzling
        // difference in the output.
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonValue value
            = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        const QByteArray written = document.toJson(QJsonDocument::Compact);
        QCOMPARE(jsonText(value), QString::fromUtf8(written));
        QCOMPARE(jsonUtf8(value), written);
    }

    // Sorted keys would put code first and answer before title, so the expected bytes hold only if
    // insertion order is kept, in the nested object too.
    void orderedObjectsKeepTheirKeyOrderByteForByte()
    {
        const QList<OrderedJsonObject> questions {
            OrderedJsonObject()
                .add(QStringLiteral("title"), QStringLiteral("谈谈你对\"双减\"的理解"))
                .add(QStringLiteral("answer"), QStringLiteral("一、\\背景\n二、\t措施\u0001")),
        };
        const OrderedJsonObject message
            = OrderedJsonObject()
                  .add(QStringLiteral("type"), QStringLiteral("question"))
                  .add(QStringLiteral("code"), QStringLiteral("582913"))
                  .add(QStringLiteral("user_type"), QStringLiteral("teacher"))
                  .add(QStringLiteral("status"), 3)
                  .add(QStringLiteral("questions"), questions);
        const QByteArray expected
            = "{\"type\":\"question\",\"code\":\"582913\",\"user_type\":\"teacher\","
              "\"status\":3,\"questions\":[{\"title\":\"谈谈你对\\\"双减\\\"的理解\","
              "\"answer\":\"一、\\\\背景\\n二、\\t措施\\u0001\"}]}";
        QCOMPARE(message.toJson(), expected);
        QVERIFY(message.contains(QStringLiteral("code")));
        QVERIFY(!message.contains(QStringLiteral("units")));
        // An empty list must still be written as [], not left out.
        QCOMPARE(
            OrderedJsonObject().add(QStringLiteral("units"), QList<OrderedJsonObject> {}).toJson(),
            QByteArray(R"({"units":[]})"));
    }

    void anyValueParsesOnItsOwn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("parses");
        QTest::newRow("object") << QByteArray(R"({"type":"status"})") << true;
        QTest::newRow("number") << QByteArray("3") << true;
        QTest::newRow("text") << QByteArray(R"("x")") << true;
        // Between square brackets this would be a valid array of two, and the empty text below a
        // valid array of none; neither is one value.
        QTest::newRow("two values") << QByteArray("1,2") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("not JSON") << QByteArray("hello") << false;
        QTest::newRow("broken out of the wrapper") << QByteArray("1],[2") << false;
    }
    void anyValueParsesOnItsOwn()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parses);
        QCOMPARE(parseJsonValue(text).has_value(), parses);
    }
};

QTEST_GUILESS_MAIN(TestJsonValues)
#include "tst_json_values.moc"
