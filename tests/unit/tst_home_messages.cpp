// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The dialogue channel's protocol both ways, byte for byte: each incoming frame read once and what
// the home controller does with it, and each outgoing frame as built. Also the pairing table and
// the system log; without a channel.

#include "channel/channel_protocol.h"
#include "channel/web_socket_service.h"
#include "core/console.h"
#include "core/navigator.h"
#include "ex/ex_hint.h"
#include "home/home_logic.h"
#include "login/server_reactions.h"
#include "test_environment.h"
#include "test_util.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

// Hands frames straight to the WebSocketService singleton and reads what became of them from the
// home logic, the visible toast, the console, the navigator and the secure store. Outgoing frames
// are only built and compared, not sent. The service, the toast model and the navigator are
// reached through instance(), so the tests depend on init() and cleanup() to set up a new
// environment and logic around each run.
class TestHomeMessages : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;
    // Declared after m_env and built on top of it, so it must also be gone before it.
    std::optional<HomeLogic> m_logic;

private Q_SLOTS:
    // Qt Test calls this before each test slot and again for each data row, so a status or
    // selected unit left by one row does not reach the next.
    void init()
    {
        m_env.emplace();
        m_logic.emplace(WebSocketService::instance());
    }
    void cleanup()
    {
        // The reverse of init(): the logic is destroyed while the environment it was built in
        // still exists.
        m_logic.reset();
        m_env.reset();
    }

    // A row names all four effects, including those that must not happen: 0 for no unit selected,
    // "" for no toast. The first console line is the parsed message with its keys in alphabetical
    // order, as QJsonObject keeps them; a second one, where there is one, comes from handling that
    // message type.
    void eachMessageHasItsEffect_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status"); // the connection status afterwards
        QTest::addColumn<qint64>("selectedUnit");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("lines"); // the console lines, one per line
        // This is the starting status and also the text for status 0, so in the "status 0" row the
        // console lines are what show that the message was handled.
        const QString untouched = QStringLiteral("未连接");
        const QString abnormal = QStringLiteral("状态异常，请联系技术人员");
        // clang-format off
        QTest::newRow("status 0") << R"({"type":"status","status":0})" << "未连接" << qint64(0) << ""
            << R"({"status":0,"type":"status"})" "\n" R"(receive message: {"type":"status","status":0})";
        QTest::newRow("status 1") << R"({"type":"status","status":1})" << "教师端已连接" << qint64(0) << ""
            << R"({"status":1,"type":"status"})" "\n" R"(receive message: {"type":"status","status":1})";
        QTest::newRow("status 2") << R"({"type":"status","status":2})" << "教师端断开，等待重连" << qint64(0) << ""
            << R"({"status":2,"type":"status"})" "\n" R"(receive message: {"type":"status","status":2})";
        QTest::newRow("status 3") << R"({"type":"status","status":3})" << "匹配成功" << qint64(0) << ""
            << R"({"status":3,"type":"status"})" "\n" R"(receive message: {"type":"status","status":3})";
        // 0 to 3 have texts of their own. Other numbers, a text, a missing value and a fraction
        // all give the abnormal text.
        QTest::newRow("status 4") << R"({"type":"status","status":4})" << abnormal << qint64(0) << ""
            << R"({"status":4,"type":"status"})" "\n" R"(receive message: {"type":"status","status":4})";
        QTest::newRow("status 9") << R"({"type":"status","status":9})" << abnormal << qint64(0) << ""
            << R"({"status":9,"type":"status"})" "\n" R"(receive message: {"type":"status","status":9})";
        // The text "3" is not taken for the number 3, which would have meant a successful pairing.
        QTest::newRow("status as text") << R"({"type":"status","status":"3"})" << abnormal << qint64(0) << ""
            << R"({"status":"3","type":"status"})" "\n" R"(receive message: {"type":"status","status":"3"})";
        QTest::newRow("status missing") << R"({"type":"status"})" << abnormal << qint64(0) << ""
            << R"({"type":"status"})" "\n" R"(receive message: {"type":"status"})";
        // Were the number cut to an integer, 3.5 would wrongly pair the two sides.
        QTest::newRow("status 3.5") << R"({"type":"status","status":3.5})" << abnormal << qint64(0) << ""
            << R"({"status":3.5,"type":"status"})" "\n" R"(receive message: {"type":"status","status":3.5})";
        // The confirmation is a toast and nothing more: the status stays as it was, and the
        // console gets just the parsed message.
        QTest::newRow("confirm") << R"({"type":"confirm","student":"李明"})" << untouched << qint64(0)
            << "Student: 李明 has confirmed the connection." << R"({"student":"李明","type":"confirm"})";
        QTest::newRow("timer") << R"({"type":"timer","timer":842})" << untouched << qint64(0) << ""
            << R"({"timer":842,"type":"timer"})" "\n" R"(Timer: 842 seconds remaining.)";
        // The unit id arrives as text and is kept as a number: "12" selects 12.
        QTest::newRow("select_done") << R"({"type":"select_done","message":"12"})" << untouched << qint64(12) << ""
            << R"({"message":"12","type":"select_done"})" "\n" R"(receive select: 12)";
        QTest::newRow("select_done not decimal") << R"({"type":"select_done","message":"12a"})" << untouched << qint64(0) << ""
            << R"({"message":"12a","type":"select_done"})" "\n" R"(Error handling message: not a decimal unit id: 12a)";
        // The id must be a JSON text. The number 12 is refused, although the error line then reads
        // as if a valid id had been given.
        QTest::newRow("select_done as number") << R"({"type":"select_done","message":12})" << untouched << qint64(0) << ""
            << R"({"message":12,"type":"select_done"})" "\n" R"(Error handling message: not a decimal unit id: 12)";
        // An error that does not concern the sign-in is logged and shows no toast;
        // anErrorAboutTheSignInSignsOut covers the other kind.
        QTest::newRow("error without sign-in") << R"({"type":"error","message":"服务器繁忙"})" << untouched << qint64(0) << ""
            << R"({"message":"服务器繁忙","type":"error"})" "\n" R"(receive error: 服务器繁忙)";
        QTest::newRow("unknown type") << R"({"type":"hello","x":1})" << untouched << qint64(0) << ""
            << R"({"type":"hello","x":1})" "\n" R"(Unknown message type: hello)";
        QTest::newRow("no type") << R"({"x":1})" << untouched << qint64(0) << ""
            << R"({"x":1})" "\n" R"(Unknown message type: null)";
        // The digits must be the whole text. A pattern ending in $ could accept a newline after
        // them, which this row rules out. In the expected lines the first \n is the JSON escape,
        // while the last is a real newline taken from the message.
        QTest::newRow("select_done with a newline") << R"({"type":"select_done","message":"12\n"})" << untouched << qint64(0) << ""
            << "{\"message\":\"12\\n\",\"type\":\"select_done\"}\nError handling message: not a decimal unit id: 12\n";
        // Nothing could be parsed, so the line with the parsed message is absent and the failure
        // is one of decoding.
        QTest::newRow("not JSON") << "{type" << untouched << qint64(0) << ""
            << "Error decoding message: not JSON: {type";
        // Valid JSON of the wrong shape is still printed first, and then fails in handling.
        QTest::newRow("not an object") << "[1,2]" << untouched << qint64(0) << ""
            << "[1,2]\nError handling message: not a JSON object: [1,2]";
        // clang-format on
    }
    void eachMessageHasItsEffect()
    {
        QFETCH(QString, message);
        QFETCH(QString, status);
        QFETCH(qint64, selectedUnit);
        QFETCH(QString, hint);
        QFETCH(QString, lines);
        // The capture has to exist before the message is received, or its lines would be missed.
        ConsoleCapture console;
        WebSocketService::instance().receive(message);
        QCOMPARE(m_logic->connectionStatus(), status);
        QCOMPARE(m_logic->selectedUnitId(), selectedUnit);
        QCOMPARE(ToastOverlayModel::instance().visibleText(), hint);
        QCOMPARE(console.lines().join(u'\n'), lines);
    }

    // The frames keep the order in which their keys were put in, with type first, unlike the
    // sorted objects in the console lines above. A builder that went through QJsonObject would
    // sort them and fail here.
    void everyOutgoingFrameByteForByte_data()
    {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("frame");
        using Action = ChannelProtocol::TimerAction;
        // One id is a number and the other a text, to show that the type is kept. The second name
        // is undefined, which JSON cannot express, so the frame carries null.
        const QList<UnitOffer> units { { 12, QStringLiteral("综合分析") },
                                       { QStringLiteral("13"), QJsonValue::Undefined } };
        // A quote, a backslash and a newline: the characters that need escaping in JSON.
        const QList<Question> questions { { QStringLiteral("谈谈\"慢就业\""),
                                            QStringLiteral("一、现象\\原因\n二、对策") } };
        // clang-format off
        QTest::newRow("heartbeat") << ChannelProtocol::heartbeat().toJson()
            << QByteArray(R"({"type":"status","user_type":"teacher"})");
        QTest::newRow("select_start") << ChannelProtocol::selectStart(u"582913"_s, units).toJson()
            << QByteArray(R"({"type":"select_start","code":"582913","user_type":"teacher","status":3,"units":[{"id":12,"name":"综合分析"},{"id":"13","name":null}]})");
        // The units key stays, with an empty array, when there is nothing to choose from.
        QTest::newRow("select_start, no units") << ChannelProtocol::selectStart(u"582913"_s, {}).toJson()
            << QByteArray(R"({"type":"select_start","code":"582913","user_type":"teacher","status":3,"units":[]})");
        QTest::newRow("question") << ChannelProtocol::questions(u"582913"_s, questions).toJson()
            << QByteArray("{\"type\":\"question\",\"code\":\"582913\",\"user_type\":\"teacher\",\"status\":3,"
                          "\"questions\":[{\"title\":\"谈谈\\\"慢就业\\\"\",\"answer\":\"一、现象\\\\原因\\n二、对策\"}]}");
        // The number passed in goes out as the text "3", while status is a number that happens to
        // be 3 as well.
        QTest::newRow("animate") << ChannelProtocol::animate(u"582913"_s, 3).toJson()
            << QByteArray(R"({"type":"animate","code":"582913","user_type":"teacher","status":3,"message":"3"})");
        // Timer frames carry no code, unlike the select_start, question and animate frames; the
        // action's name is the message.
        QTest::newRow("timer start") << ChannelProtocol::timer(Action::start).toJson()
            << QByteArray(R"({"type":"timer","user_type":"teacher","status":3,"message":"start"})");
        QTest::newRow("timer pause") << ChannelProtocol::timer(Action::pause).toJson()
            << QByteArray(R"({"type":"timer","user_type":"teacher","status":3,"message":"pause"})");
        QTest::newRow("timer reset") << ChannelProtocol::timer(Action::reset).toJson()
            << QByteArray(R"({"type":"timer","user_type":"teacher","status":3,"message":"reset"})");
        QTest::newRow("timer stop") << ChannelProtocol::timer(Action::stop).toJson()
            << QByteArray(R"({"type":"timer","user_type":"teacher","status":3,"message":"stop"})");
        QTest::newRow("timer segment") << ChannelProtocol::timer(Action::segment).toJson()
            << QByteArray(R"({"type":"timer","user_type":"teacher","status":3,"message":"segment"})");
        // clang-format on
    }
    void everyOutgoingFrameByteForByte()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, frame);
        // Compared as QString so that a mismatch prints readable Chinese instead of escaped bytes.
        QCOMPARE(QString::fromUtf8(built), QString::fromUtf8(frame));
    }

    // Only the pairing decides what may be done; its text is shown, never compared.
    void thePairingStates()
    {
        struct Case
        {
            Pairing::State state;
            const char16_t *text;
            bool connecting;
            bool practice;
        };
        // Connecting is allowed from the two states without a connection or an attempt under way,
        // and practice from paired alone. A connected teacher side is not enough for either.
        const Case cases[] = {
            { Pairing::notConnected, u"未连接", true, false },
            { Pairing::connecting, u"正在连接...", false, false },
            { Pairing::connectionFailed, u"连接失败", true, false },
            { Pairing::teacherConnected, u"教师端已连接", false, false },
            { Pairing::teacherAway, u"教师端断开，等待重连", false, false },
            { Pairing::paired, u"匹配成功", false, true },
            { Pairing::abnormal, u"状态异常，请联系技术人员", false, false },
        };
        for (const Case &c : cases) {
            QCOMPARE(Pairing::text(c.state), QString::fromUtf16(c.text));
            QCOMPARE(Pairing::allowsConnecting(c.state), c.connecting);
            QCOMPARE(Pairing::allowsPractice(c.state), c.practice);
        }
        // A newly built logic starts unconnected and may connect at once.
        QCOMPARE(m_logic->pairingState(), Pairing::notConnected);
        QVERIFY(m_logic->canConnect());
    }

    void anErrorAboutTheSignInSignsOut()
    {
        // Something has to be stored beforehand, or the later check for an empty store would prove
        // nothing.
        m_env->platform.secureStore->entries.insert(QStringLiteral("teacher_data"),
                                                    QStringLiteral("{}"));
        // Starting from the home page makes the move to the login page visible.
        Navigator::instance().replaceAll(Route::page(RouteKind::homePage));
        WebSocketService::instance().receive(
            QStringLiteral(R"({"type":"error","message":"登录码已过期"})"));
        // The toast has a fixed wording of its own, not the text the server sent.
        QCOMPARE(ToastOverlayModel::instance().visibleText(),
                 QStringLiteral("登录已失效，需重新登录"));
        // Waits in the event loop for the store to empty, and does so before the clock is
        // advanced: clearing the stored data must not depend on the pause that delays the page
        // change.
        QTRY_VERIFY(m_env->platform.secureStore->entries.isEmpty());
        // One millisecond short of the pause the home page is still there; the next one replaces
        // the whole stack with the login page.
        m_env->clock.advanceMs(ServerReactions::signOutPauseMs - 1);
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::homePage });
        m_env->clock.advanceMs(1);
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::loginPage });
    }

    void theLogKeepsTheNewestHundred()
    {
        LogModel *logs = m_logic->logs();
        // Attached before the first entry, so the model's change signals are checked for each
        // insertion and for the removal at the limit.
        QAbstractItemModelTester tester(logs,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Fixes the time that goes into the entries. Single digits show the zero padding:
        // 09:05:07.
        m_env->clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)));
        // One entry more than the log holds: the 101st pushes out entry 1.
        for (int i = 1; i <= 101; ++i)
            m_logic->addLog(QStringLiteral("entry %1").arg(i));
        QCOMPARE(logs->rowCount(), 100);
        // The newest comes first, so row 0 holds entry 101 and row 99 holds entry 2.
        QCOMPARE(logs->at(0),
                 (OperationLog { QStringLiteral("entry 101"), QStringLiteral("09:05:07") }));
        QCOMPARE(logs->at(99).message, QStringLiteral("entry 2"));
        QCOMPARE(logs->data(logs->index(0), LogModel::TimeRole).toString(),
                 QStringLiteral("09:05:07"));
    }
};

QTEST_GUILESS_MAIN(TestHomeMessages)
#include "tst_home_messages.moc"
