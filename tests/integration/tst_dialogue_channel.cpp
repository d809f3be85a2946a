// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The dialogue channel client and the home controller's connection against a WebSocket peer on
// loopback that the test drives: the address, sending and dropping, the message stream's
// broadcast and end, frames that are not messages, a closed channel, the heartbeat on the
// virtual clock, and wss:// trusted through the settings' CA file.

#include "channel/web_socket_service.h"
#include "core/console.h"
#include "home/home_logic.h"
#include "services/config_util.h"
#include "test_certificates.h"
#include "test_environment.h"
#include "test_util.h"

#include <QFile>
#include <QSslKey>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The far end of the channel: accepts teachers, records what they send, and sends what the test
// tells it to.
class Peer : public QObject
{
    Q_OBJECT
public:
    explicit Peer(QWebSocketServer::SslMode mode = QWebSocketServer::NonSecureMode)
        : m_server(QStringLiteral("peer"), mode)
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                requests.append(socket->requestUrl());
                m_sockets.append(socket);
                connect(socket, &QWebSocket::textMessageReceived, this,
                        [this](const QString &text) { received.append(text.toUtf8()); });
                connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                    m_sockets.removeAll(socket);
                    socket->deleteLater();
                });
            }
        });
    }
    QWebSocketServer &server() { return m_server; }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    int port() const { return m_server.serverPort(); }
    int open() const { return int(m_sockets.size()); }
    void send(const QString &text) { m_sockets.last()->sendTextMessage(text); }
    void sendBinary(const QByteArray &bytes) { m_sockets.last()->sendBinaryMessage(bytes); }
    void closeAll()
    {
        for (QWebSocket *socket : std::as_const(m_sockets))
            socket->close();
    }

    QList<QUrl> requests;
    QByteArrayList received;

private:
    QWebSocketServer m_server;
    QList<QWebSocket *> m_sockets;
};

// Records every message the channel client announces, as "kind:what".
struct Listener
{
    explicit Listener(QObject *owner)
    {
        WebSocketService &service = WebSocketService::instance();
        QObject::connect(&service, &WebSocketService::statusReceived, owner,
                         [this](const StatusMessage &m) { heard.append(u"status:"_s + m.frame); });
        QObject::connect(
            &service, &WebSocketService::confirmReceived, owner,
            [this](const ConfirmMessage &m) { heard.append(u"confirm:"_s + m.student); });
        QObject::connect(&service, &WebSocketService::timerReceived, owner,
                         [this](const TimerMessage &m) { heard.append(u"timer:"_s + m.seconds); });
        QObject::connect(
            &service, &WebSocketService::selectDoneReceived, owner,
            [this](const SelectDoneMessage &m) { heard.append(u"select:"_s + m.unit); });
        QObject::connect(&service, &WebSocketService::errorReceived, owner,
                         [this](const ErrorMessage &m) { heard.append(u"error:"_s + m.message); });
        QObject::connect(&service, &WebSocketService::otherReceived, owner,
                         [this](const OtherMessage &m) { heard.append(u"other:"_s + m.type); });
    }
    QStringList heard;
};

const QByteArray heartbeat = R"({"type":"status","user_type":"teacher"})";
} // namespace

class TestDialogueChannel : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;
    std::unique_ptr<Peer> m_peer;
    WebSocketService &service = WebSocketService::instance();

    void usePeer(Peer &peer, const QString &scheme = QStringLiteral("ws"))
    {
        ConfigUtil::setValues({}, scheme + QStringLiteral("://127.0.0.1"),
                              QString::number(peer.port()));
    }
    static OrderedJsonObject timerMessage(const char *action)
    {
        return OrderedJsonObject()
            .add(QStringLiteral("type"), QStringLiteral("timer"))
            .add(QStringLiteral("user_type"), QStringLiteral("teacher"))
            .add(QStringLiteral("status"), 3)
            .add(QStringLiteral("message"), QString::fromLatin1(action));
    }

private Q_SLOTS:
    void init()
    {
        m_env.emplace();
        m_peer = std::make_unique<Peer>();
        QVERIFY(m_peer->listen());
        usePeer(*m_peer);
    }
    void cleanup()
    {
        // The process keeps its one channel client: leave it closed.
        service.closeChannel();
        QTRY_COMPARE(m_peer->open(), 0);
        m_peer.reset();
        m_env.reset();
    }

    void connectsAtOnceAndSendsInOrder()
    {
        ConsoleCapture console;
        service.sendMessage(timerMessage("start"));
        QCOMPARE(console.lines(), QStringList { QStringLiteral("WebSocket is not connected") });

        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QVERIFY(service.isConnected()); // before the handshake
        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QCOMPARE(console.lines().last(), QStringLiteral("WebSocket already connected."));

        // Sent before the handshake finished: they go out once it has, in order.
        service.sendMessage(timerMessage("start"));
        service.sendMessage(timerMessage("pause"));
        QTRY_COMPARE(m_peer->received.size(), 2);
        QCOMPARE(m_peer->received,
                 (QByteArrayList {
                     R"({"type":"timer","user_type":"teacher","status":3,"message":"start"})",
                     R"({"type":"timer","user_type":"teacher","status":3,"message":"pause"})" }));
        QVERIFY(console.contains(QStringLiteral(
            R"(send message: {"type":"timer","user_type":"teacher","status":3,"message":"start"})")));
        QCOMPARE(m_peer->requests.size(), 1);
        QCOMPARE(
            m_peer->requests.first().toString(QUrl::FullyEncoded),
            QStringLiteral("ws://127.0.0.1:%1/ws/dialogue?type=teacher&code=582913&class_id=101")
                .arg(m_peer->port()));
    }

    void framesAreReadOnceAndReachEveryListener()
    {
        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QObject owner;
        Listener first(&owner);
        Listener second(&owner);
        QTRY_COMPARE(m_peer->open(), 1);

        ConsoleCapture console;
        m_peer->sendBinary("\x01\x02\x03");
        m_peer->send(QStringLiteral(R"({"type":"status","status":1})"));
        QTRY_COMPARE(second.heard.size(), 1);
        QCOMPARE(first.heard,
                 QStringList { QStringLiteral(R"(status:{"type":"status","status":1})") });
        QCOMPARE(second.heard, first.heard);
        QVERIFY(console.contains(
            QStringLiteral("WebSocket frame ignored: a binary frame of 3 bytes is not a message")));

        // A listener that comes later hears only later frames; a frame that is no message reaches
        // no one.
        Listener late(&owner);
        m_peer->send(QStringLiteral("second"));
        m_peer->send(QStringLiteral(R"({"type":"hello"})"));
        QTRY_COMPARE(late.heard, QStringList { QStringLiteral("other:hello") });
        QCOMPARE(first.heard.size(), 2);
        QVERIFY(console.contains(QStringLiteral("Error decoding message: not JSON: second")));
    }

    void aClosedChannelCanBeOpenedAgainForTheSameListeners()
    {
        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QObject owner;
        Listener listener(&owner);
        QTRY_COMPARE(m_peer->open(), 1);

        ConsoleCapture console;
        m_peer->closeAll();
        QTRY_VERIFY(!service.isConnected());
        QVERIFY(console.contains(QStringLiteral("WebSocket Connection Closed")));
        service.sendMessage(timerMessage("stop"));
        QCOMPARE(console.lines().last(), QStringLiteral("WebSocket is not connected"));

        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QTRY_COMPARE(m_peer->open(), 1);
        m_peer->send(QStringLiteral(R"({"type":"confirm","student":"李明"})"));
        QTRY_COMPARE(listener.heard, QStringList { QStringLiteral("confirm:李明") });
    }

    // A home screen opened after an earlier one was let go, while the channel's address is not
    // usable yet: its attempt fails and the next heartbeat says so, with "连接" offered again.
    void aHomeControllerAfterAnEarlierOneShowsAFailedConnection()
    {
        {
            HomeLogic earlier(service);
            earlier.connectTeacher();
            QTRY_COMPARE(m_peer->open(), 1);
            earlier.release();
            service.closeChannel();
        }
        QTRY_COMPARE(m_peer->open(), 0);
        ConfigUtil::setValues({}, {}, {}); // no remote configuration yet
        HomeLogic home(service);
        home.connectTeacher();
        QCOMPARE(home.connectionStatus(), QStringLiteral("正在连接..."));
        QVERIFY(!home.canConnect());
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QCOMPARE(home.pairingState(), Pairing::connectionFailed);
        QCOMPARE(home.connectionStatus(), QStringLiteral("连接失败"));
        QVERIFY(home.canConnect());
        QVERIFY(home.heartbeatRunning());
    }

    void anUnusableAddressFailsQuietly()
    {
        ConfigUtil::setValues({}, {}, {});
        ConsoleCapture console;
        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QVERIFY(!service.isConnected());
        QCOMPARE(console.lines(),
                 QStringList { QStringLiteral(
                     "Failed to connect to WebSocket: not a WebSocket "
                     "address: :/ws/dialogue?type=teacher&code=582913&class_id=101") });
    }

    // The home controller over the channel: the heartbeat on the clock, the status from the peer,
    // messages that are not objects, and a dropped channel shown at the next tick.
    void theHomeControllerKeepsTheChannelAlive()
    {
        m_env->platform.secureStore->entries.insert(
            QStringLiteral("teacher_data"),
            QStringLiteral(
                R"({"token":"t","user":"王老师","id":101,"examCode":"582913","expiryDate":"2999-01-01 00:00:00"})"));
        HomeLogic homeLogic(service);
        HomeLogic *home = &homeLogic;
        ConsoleCapture console;
        runTask(home->loadUserData());
        QCOMPARE(console.lines().mid(1), // after the record reader's own line
                 (QStringList { QStringLiteral("user loginData:LoginData"),
                                QStringLiteral("user code:582913);") }));
        QCOMPARE(home->classId(), QStringLiteral("101"));

        home->connectTeacher();
        QCOMPARE(home->connectionStatus(), QStringLiteral("正在连接..."));
        QCOMPARE(home->logs()->at(0).message, QStringLiteral("开始连接服务器"));
        QTRY_COMPARE(m_peer->open(), 1);

        // A beat is sent on its tick, so the console tells at once whether one went out.
        const auto beats = [&console] {
            return console.lines().filter(QStringLiteral("Heartbeat sent to server")).size();
        };
        m_env->clock.advanceMs(HomeLogic::heartbeatMs - 1);
        QCOMPARE(beats(), 0);
        m_env->clock.advanceMs(1);
        QCOMPARE(beats(), 1);
        QTRY_COMPARE(m_peer->received, QByteArrayList { heartbeat });

        // Not messages, then a message: the later one is still handled.
        m_peer->send(QStringLiteral("not json"));
        m_peer->send(QStringLiteral("[3]"));
        m_peer->send(QStringLiteral(R"({"type":"status","status":3})"));
        QTRY_COMPARE(home->connectionStatus(), QStringLiteral("匹配成功"));
        QVERIFY(console.contains(QStringLiteral("Error decoding message: not JSON: not json")));
        QVERIFY(console.contains(QStringLiteral("Error handling message: not a JSON object: [3]")));

        // A second connect ends the first heartbeat: still one beat per ten seconds.
        home->connectTeacher();
        QVERIFY(console.contains(QStringLiteral("WebSocket already connected.")));
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QCOMPARE(beats(), 2);
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QCOMPARE(beats(), 3);
        QTRY_COMPARE(m_peer->received.size(), 3);

        // Paired, then the peer drops the channel: the next tick shows it.
        m_peer->send(QStringLiteral(R"({"type":"status","status":3})"));
        QTRY_COMPARE(home->connectionStatus(), QStringLiteral("匹配成功"));
        m_peer->closeAll();
        QTRY_VERIFY(!service.isConnected());
        QCOMPARE(home->connectionStatus(), QStringLiteral("匹配成功"));
        m_env->clock.advanceMs(HomeLogic::heartbeatMs);
        QCOMPARE(home->connectionStatus(), QStringLiteral("连接失败"));

        // Leaving the home screen ends the heartbeat and the listening.
        home->release();
        service.closeChannel();
        QVERIFY(!home->heartbeatRunning());
        service.receive(QStringLiteral(R"({"type":"status","status":1})"));
        QCOMPARE(home->connectionStatus(), QStringLiteral("连接失败"));
    }

    void wssIsTrustedThroughTheConfiguredCa()
    {
        QTemporaryDir dir;
        QVERIFY(makeTestCertificates(dir.path()));
        QFile certificate(dir.filePath(QStringLiteral("server.pem")));
        QFile key(dir.filePath(QStringLiteral("server.key")));
        QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(&certificate));
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        Peer secure(QWebSocketServer::SecureMode);
        secure.server().setSslConfiguration(tls);
        QVERIFY(secure.listen());
        usePeer(secure, QStringLiteral("wss"));

        // Without the CA the handshake fails and the client says so.
        ConsoleCapture console;
        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QTRY_VERIFY(!service.isConnected());
        QVERIFY(console.lines().filter(QStringLiteral("WebSocket Error: ")).size() > 0);
        QCOMPARE(secure.requests.size(), 0);

        Settings settings = Settings::current();
        settings.caFile = dir.filePath(QStringLiteral("ca.pem"));
        m_env->useSettings(settings);
        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        service.sendMessage(timerMessage("reset"));
        QTRY_COMPARE(secure.received.size(), 1);
        QCOMPARE(
            secure.received.first(),
            QByteArray(R"({"type":"timer","user_type":"teacher","status":3,"message":"reset"})"));
        service.closeChannel();
        QTRY_COMPARE(secure.open(), 0);
    }

    // Every channel closed or replaced is deleted: open, closed at once, dropped by the peer,
    // replaced after a failure. A teacher signs in and out many times in one run.
    void closedChannelsAreDeleted()
    {
        const auto channels = [this] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return service.findChildren<QWebSocket *>().size();
        };
        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QTRY_COMPARE(m_peer->open(), 1);
        service.closeChannel();
        QTRY_COMPARE(channels(), 0);
        QTRY_COMPARE(m_peer->open(), 0);

        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        service.closeChannel(); // still opening
        QTRY_COMPARE(channels(), 0);
        QTRY_COMPARE(m_peer->open(), 0);

        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QTRY_COMPARE(m_peer->open(), 1);
        m_peer->closeAll();
        QTRY_VERIFY(!service.isConnected());
        service.openChannel(QStringLiteral("582913"), QStringLiteral("101"));
        QTRY_COMPARE(m_peer->open(), 1);
        QTRY_COMPARE(channels(), 1);
        m_peer->closeAll();
        QTRY_VERIFY(!service.isConnected());
        service.closeChannel(); // ended already
        QTRY_COMPARE(channels(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDialogueChannel)
#include "tst_dialogue_channel.moc"
