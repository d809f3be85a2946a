// The home controller's handling of each channel message, and its system log, without a channel.

#include "core/console.h"
#include "core/navigator.h"
#include "core/service_registry.h"
#include "ex/ex_hint.h"
#include "home/home_logic.h"
#include "test_environment.h"
#include "test_util.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QtTest>

class TestHomeMessages : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;
    HomeLogic *m_logic = nullptr;

    static QJsonObject object(const QString &json)
    {
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }

private Q_SLOTS:
    void init()
    {
        m_env.emplace();
        m_logic = ServiceRegistry::instance().findOrPut<HomeLogic>();
    }
    void cleanup() { m_env.reset(); }

    void eachMessageHasItsEffect_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status"); // the connection status afterwards
        QTest::addColumn<qint64>("selectedUnit");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("lines"); // the console lines, one per line
        const QString untouched = QStringLiteral("未连接");
        const QString abnormal = QStringLiteral("状态异常，请联系技术人员");
        // clang-format off
        QTest::newRow("status 0") << R"({"type":"status","status":0})" << "未连接" << qint64(0) << ""
            << R"(receive message: {"status":0,"type":"status"})";
        QTest::newRow("status 1") << R"({"type":"status","status":1})" << "教师端已连接" << qint64(0) << ""
            << R"(receive message: {"status":1,"type":"status"})";
        QTest::newRow("status 2") << R"({"type":"status","status":2})" << "教师端断开，等待重连" << qint64(0) << ""
            << R"(receive message: {"status":2,"type":"status"})";
        QTest::newRow("status 3") << R"({"type":"status","status":3})" << "匹配成功" << qint64(0) << ""
            << R"(receive message: {"status":3,"type":"status"})";
        QTest::newRow("status 4") << R"({"type":"status","status":4})" << abnormal << qint64(0) << ""
            << R"(receive message: {"status":4,"type":"status"})";
        QTest::newRow("status 9") << R"({"type":"status","status":9})" << abnormal << qint64(0) << ""
            << R"(receive message: {"status":9,"type":"status"})";
        QTest::newRow("status as text") << R"({"type":"status","status":"3"})" << abnormal << qint64(0) << ""
            << R"(receive message: {"status":"3","type":"status"})";
        QTest::newRow("status missing") << R"({"type":"status"})" << abnormal << qint64(0) << ""
            << R"(receive message: {"type":"status"})";
        QTest::newRow("status 3.5") << R"({"type":"status","status":3.5})" << abnormal << qint64(0) << ""
            << R"(receive message: {"status":3.5,"type":"status"})";
        QTest::newRow("confirm") << R"({"type":"confirm","student":"李明"})" << untouched << qint64(0)
            << "Student: 李明 has confirmed the connection." << "";
        QTest::newRow("timer") << R"({"type":"timer","timer":842})" << untouched << qint64(0) << ""
            << "Timer: 842 seconds remaining.";
        QTest::newRow("select_done") << R"({"type":"select_done","message":"12"})" << untouched << qint64(12) << ""
            << "receive select: 12";
        QTest::newRow("select_done not decimal") << R"({"type":"select_done","message":"12a"})" << untouched << qint64(0) << ""
            << R"(Error handling message: not a decimal unit id: 12a)";
        QTest::newRow("select_done as number") << R"({"type":"select_done","message":12})" << untouched << qint64(0) << ""
            << R"(Error handling message: not a decimal unit id: 12)";
        QTest::newRow("error without sign-in") << R"({"type":"error","message":"服务器繁忙"})" << untouched << qint64(0) << ""
            << "receive error: 服务器繁忙";
        QTest::newRow("unknown type") << R"({"type":"hello","x":1})" << untouched << qint64(0) << ""
            << "Unknown message type: hello";
        QTest::newRow("no type") << R"({"x":1})" << untouched << qint64(0) << ""
            << "Unknown message type: null";
        // clang-format on
    }
    void eachMessageHasItsEffect()
    {
        QFETCH(QString, message);
        QFETCH(QString, status);
        QFETCH(qint64, selectedUnit);
        QFETCH(QString, hint);
        QFETCH(QString, lines);
        ConsoleCapture console;
        m_logic->handleIncomingMessage(object(message));
        QCOMPARE(m_logic->connectionStatus(), status);
        QCOMPARE(m_logic->selectedUnitId(), selectedUnit);
        QCOMPARE(ToastOverlayModel::instance().visibleText(), hint);
        QCOMPARE(console.lines().join(u'\n'), lines);
    }

    void anErrorAboutTheSignInSignsOut()
    {
        m_env->platform.secureStore->entries.insert(QStringLiteral("teacher_data"),
                                                    QStringLiteral("{}"));
        Navigator::instance().replaceAll(Route::page(RouteKind::homePage));
        m_logic->handleIncomingMessage(
            object(QStringLiteral(R"({"type":"error","message":"登录码已过期"})")));
        QCOMPARE(ToastOverlayModel::instance().visibleText(),
                 QStringLiteral("登录已失效，需重新登录"));
        QTRY_VERIFY(m_env->platform.secureStore->entries.isEmpty());
        m_env->clock.advanceMs(HomeLogic::signOutPauseMs - 1);
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::homePage });
        m_env->clock.advanceMs(1);
        QCOMPARE(Navigator::instance().kinds(), QStringList { RouteKind::loginPage });
    }

    void theLogKeepsTheNewestHundred()
    {
        LogModel *logs = m_logic->logs();
        QAbstractItemModelTester tester(logs,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_env->clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)));
        for (int i = 1; i <= 101; ++i)
            m_logic->addLog(QStringLiteral("entry %1").arg(i));
        QCOMPARE(logs->rowCount(), 100);
        QCOMPARE(logs->at(0),
                 (OperationLog { QStringLiteral("entry 101"), QStringLiteral("09:05:07") }));
        QCOMPARE(logs->at(99).message, QStringLiteral("entry 2"));
        QCOMPARE(logs->data(logs->index(0), LogModel::TimeRole).toString(),
                 QStringLiteral("09:05:07"));
    }
};

QTEST_GUILESS_MAIN(TestHomeMessages)
#include "tst_home_messages.moc"
