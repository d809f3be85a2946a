// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// One whole run of the application, drawn offscreen against the practice server and the student
// simulator on the virtual clock: sign-in through the login screen, pairing, a practice with its
// questions deciphered and shown, the countdown started and the unit stopped, then sign-out.
// Everything it prints, and every message Qt logs, is kept: no secret may be among them.

#include "app_driver.h"
#include "core/console.h"
#include "data/app_data.h"
#include "home/home_page_state.h"
#include "login/captcha_image.h"
#include "main.h"
#include "services/encr_util.h"
#include "test_util.h"
#include "whole_app.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
const QByteArray k1
    = QByteArray::fromHex("6a1f0c3b9e2d47a8b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9012345");
const QByteArray k2
    = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f00112233445566778899aabbccddeeff0");
} // namespace

class TestWholeRun : public QObject
{
    Q_OBJECT
    WholeApp m_app;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_app.start(k1, k2), qPrintable(m_app.errorString())); }
    void cleanupTestCase() { m_app.stop(); }

    void noSecretReachesTheConsole()
    {
        ConsoleCapture console;
        std::optional<QtMessageLog> qtMessages(std::in_place);

        // Sign-in through the login screen (nothing is stored, so the launch screen leads there).
        runTask(appMain(*m_app.engine));
        QTRY_VERIFY(m_app.window() && m_app.window()->isExposed());
        QVERIFY(m_app.passTimeUntil(
            [this] { return m_app.item("passwordInput") && m_app.item("captchaInput"); }));
        QTRY_COMPARE(m_app.item("captchaImage")->property("status").toInt(),
                     int(CaptchaImage::Ready));
        m_app.typeInto("passwordInput", classPassword);
        m_app.typeInto("captchaInput", captchaAnswer);
        m_app.click("signInButton");
        QTRY_VERIFY(m_app.item("homePage"));
        const QString token
            = QJsonDocument::fromJson(m_app.env->platform.secureStore->entries
                                          .value(QString::fromLatin1(LoginData::storeKey))
                                          .toUtf8())
                  .object()
                  .value(QStringLiteral("token"))
                  .toString();
        QVERIFY(!token.isEmpty());

        // Pairing with the student, then a practice: the roster, the student's unit, the
        // questions deciphered and shown, the countdown started and the unit stopped.
        QTRY_VERIFY(m_app.home() && !m_app.home()->examCode().isEmpty());
        m_app.env->clock.advanceMs(HomePageState::firstConnectionDelayMs);
        QTRY_COMPARE(m_app.home()->connectionStatus(), QStringLiteral("教师端已连接"));
        m_app.student = std::make_unique<StudentSimProcess>();
        QVERIFY2(m_app.student->start(m_app.server.baseUrl(), m_app.home()->examCode(),
                                      m_app.home()->classId()),
                 qPrintable(m_app.student->errorString()));
        QTRY_COMPARE(m_app.home()->connectionStatus(), QStringLiteral("匹配成功"));
        m_app.click("pullButton");
        m_app.click("startButton0");
        QVERIFY(m_app.passTimeUntil([this] { return !m_app.exam()->questions().isEmpty(); }, 1000));
        QTRY_VERIFY(m_app.home()->unitId() > 0);
        QVERIFY(!m_app.exam()->questions().first().answer.isEmpty());
        m_app.click("timerButton");
        m_app.env->clock.advanceMs(3000);
        m_app.click("stopButton");
        QTRY_COMPARE(m_app.home()->unitId(), 0);

        // Sign-out, from the panel under the avatar once its entrance has ended.
        m_app.click("avatar");
        QTRY_VERIFY(m_app.item("headCard"));
        QTRY_COMPARE(m_app.item("headCard")->parentItem()->parentItem()->opacity(), 1.0);
        m_app.click("signOutButton");
        QTRY_VERIFY(m_app.kinds().endsWith(QStringLiteral("LoginPage")));
        QVERIFY(
            m_app.env->platform.secureStore->entries.value(QString::fromLatin1(LoginData::storeKey))
                .isEmpty()
            || !m_app.env->platform.secureStore->entries
                    .value(QString::fromLatin1(LoginData::storeKey))
                    .contains(token));
        const QStringList messages = qtMessages->messages();
        qtMessages.reset();

        // The key every question was deciphered with, in the forms a careless line would print.
        const QByteArray aesKey = EncryptionUtil::combineKey(QString::fromLatin1(k2.toBase64()));
        const QList<std::pair<QString, QString>> secrets {
            { QStringLiteral("password"), classPassword },
            { QStringLiteral("token"), token },
            { QStringLiteral("K1"), QString::fromLatin1(k1.toBase64()) },
            { QStringLiteral("K1 in hex"), QString::fromLatin1(k1.toHex()) },
            { QStringLiteral("K2"), QString::fromLatin1(k2.toBase64()) },
            { QStringLiteral("K2 in hex"), QString::fromLatin1(k2.toHex()) },
            { QStringLiteral("AES key"), QString::fromLatin1(aesKey.toBase64()) },
            { QStringLiteral("AES key in hex"), QString::fromLatin1(aesKey.toHex()) },
        };
        const QString everything = console.lines().join(u'\n') + u'\n' + messages.join(u'\n');
        QVERIFY(console.lines().size() > 10); // the run did print its steps
        for (const auto &[name, secret] : secrets)
            QVERIFY2(!everything.contains(secret, Qt::CaseInsensitive), qPrintable(name));
    }
};

QTEST_MAIN(TestWholeRun)
#include "tst_whole_run.moc"
