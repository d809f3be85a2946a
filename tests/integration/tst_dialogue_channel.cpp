// The dialogue channel client and the home controller's connection against a WebSocket peer on
// loopback that the test drives: the address, sending and dropping, the message stream's
// broadcast and end, frames that are not messages, a closed channel, the heartbeat on the
// virtual clock, and wss:// trusted through the settings' CA file.

#include "channel/web_socket_service.h"
#include "core/console.h"
#include "core/service_registry.h"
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

// Records what one subscription of the message stream delivers.
struct Listener
{
    explicit Listener(QObject *owner)
        : subscription(WebSocketService::instance().messages().subscribe(owner))
    {
        QObject::connect(subscription, &MessageSubscription::received, subscription,
                         [this](const QString &text) { texts.append(text); });
        QObject::connect(subscription, &MessageSubscription::ended, subscription,
                         [this] { ended = true; });
    }
    MessageSubscription *subscription;
    QStringList texts;
    bool ended = false;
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
        // The process keeps its one channel client: leave it closed, its stream ended.
        service.disconnect();
        service.dispose();
        QTRY_COMPARE(m_peer->open(), 0);
        m_peer.reset();
        m_env.reset();
    }

    void connectsAtOnceAndSendsInOrder()
    {
        ConsoleCapture console;
        service.sendMessage(timerMessage("start"));
        QCOMPARE(console.lines(), QStringList { QStringLiteral("WebSocket is not connected") });

        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
        QVERIFY(service.isConnected()); // before the handshake
        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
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

    void framesReachEverySubscriberAfterTheirEvent()
    {
        // Listening starts after connect: the previous test's dispose ended the stream before.
        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
        QObject owner;
        Listener first(&owner);
        Listener second(&owner);
        QTRY_COMPARE(m_peer->open(), 1);

        ConsoleCapture console;
        m_peer->sendBinary("\x01\x02\x03");
        m_peer->send(QStringLiteral(R"({"type":"status","status":1})"));
        QTRY_COMPARE(second.texts.size(), 1);
        QCOMPARE(first.texts, QStringList { QStringLiteral(R"({"type":"status","status":1})") });
        QCOMPARE(second.texts, first.texts);
        QVERIFY(console.contains(
            QStringLiteral("WebSocket frame ignored: a binary frame of 3 bytes is not a message")));

        // A subscriber that comes later sees only later frames.
        Listener late(&owner);
        m_peer->send(QStringLiteral("second"));
        QTRY_COMPARE(late.texts, QStringList { QStringLiteral("second") });
        QCOMPARE(first.texts.size(), 2);
    }

    void aClosedChannelCanBeOpenedAgainForTheSameListeners()
    {
        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
        QObject owner;
        Listener listener(&owner);
        QTRY_COMPARE(m_peer->open(), 1);

        ConsoleCapture console;
        m_peer->closeAll();
        QTRY_VERIFY(!service.isConnected());
        QVERIFY(console.contains(QStringLiteral("WebSocket Connection Closed")));
        service.sendMessage(timerMessage("stop"));
        QCOMPARE(console.lines().last(), QStringLiteral("WebSocket is not connected"));

        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
        QTRY_COMPARE(m_peer->open(), 1);
        m_peer->send(QStringLiteral("again"));
        QTRY_COMPARE(listener.texts, QStringList { QStringLiteral("again") });
        QVERIFY(!listener.ended);
    }

    void disposeEndsTheStreamAndConnectStartsANewOne()
    {
        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
        QObject owner;
        Listener before(&owner);
        QTRY_COMPARE(m_peer->open(), 1);
        service.dispose();
        QVERIFY(!service.isConnected());
        QTRY_VERIFY(before.ended);
        QTRY_COMPARE(m_peer->open(), 0);

        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
        Listener after(&owner);
        QTRY_COMPARE(m_peer->open(), 1);
        m_peer->send(QStringLiteral("new stream"));
        QTRY_COMPARE(after.texts, QStringList { QStringLiteral("new stream") });
        QVERIFY(before.texts.isEmpty());
    }

    void anUnusableAddressFailsQuietly()
    {
        ConfigUtil::setValues({}, {}, {});
        ConsoleCapture console;
        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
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
        HomeLogic *home = ServiceRegistry::instance().findOrPut<HomeLogic>();
        ConsoleCapture console;
        runTask(home->loadUserData());
        QCOMPARE(console.lines().mid(1), // after the record reader's own line
                 (QStringList { QStringLiteral("user loginData:LoginData"),
                                QStringLiteral("user code:582913);") }));
        QCOMPARE(home->classId(), QStringLiteral("101"));

        runTask(home->connectTeacher());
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
        runTask(home->connectTeacher());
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

        // Leaving the home screen ends the stream, and with it the heartbeat.
        service.disconnect();
        service.dispose();
        QTRY_VERIFY(!home->heartbeatRunning());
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
        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
        QTRY_VERIFY(!service.isConnected());
        QVERIFY(console.lines().filter(QStringLiteral("WebSocket Error: ")).size() > 0);
        QCOMPARE(secure.requests.size(), 0);

        Settings settings = Settings::current();
        settings.caFile = dir.filePath(QStringLiteral("ca.pem"));
        m_env->useSettings(settings);
        runTask(service.connect(QStringLiteral("582913"), QStringLiteral("101")));
        service.sendMessage(timerMessage("reset"));
        QTRY_COMPARE(secure.received.size(), 1);
        QCOMPARE(
            secure.received.first(),
            QByteArray(R"({"type":"timer","user_type":"teacher","status":3,"message":"reset"})"));
        service.disconnect();
        QTRY_COMPARE(secure.open(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDialogueChannel)
#include "tst_dialogue_channel.moc"
