// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Hints and plain toasts: one visible at a time, 2-second lives, and 256 ms entries and exits on
// the clock.

#include "core/clock.h"
#include "ex/ex_hint.h"
#include "test_environment.h"

#include <QAbstractItemModelTester>
#include <QtTest>

class TestHintRules : public QObject
{
    Q_OBJECT
    std::optional<TestEnvironment> m_env;
    ToastOverlayModel &model = ToastOverlayModel::instance();

private Q_SLOTS:
    void init() { m_env.emplace(); }
    void cleanup() { m_env.reset(); }

    void hintLivesTwoSecondsThenAnimatesOut()
    {
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        ExHint::toHint(QStringLiteral("登录已失效，需重新登录"));
        QCOMPARE(model.visibleText(), QStringLiteral("登录已失效，需重新登录"));
        QCOMPARE(model.visibleKind(), int(ToastOverlayModel::Hint));
        m_env->clock.advanceMs(1999);
        QCOMPARE(model.visibleText(), QStringLiteral("登录已失效，需重新登录"));
        m_env->clock.advanceMs(1);
        QCOMPARE(model.visibleKind(), -1);
        QCOMPARE(model.count(), 1); // still animating out
        m_env->clock.advanceMs(256);
        QCOMPARE(model.count(), 0);
    }

    void aNewOneReplacesTheOneShowing()
    {
        ExHint::toToast(QStringLiteral("版本检查失败，请稍后重试"));
        m_env->clock.advanceMs(1500);
        ExHint::toHint(QStringLiteral("第二条"));
        QCOMPARE(model.visibleText(), QStringLiteral("第二条"));
        QCOMPARE(model.visibleKind(), int(ToastOverlayModel::Hint));
        m_env->clock.advanceMs(256);
        QCOMPARE(model.count(), 1); // the toast is gone; the hint stays
        m_env->clock.advanceMs(2000 - 256 - 1);
        QCOMPARE(model.visibleText(), QStringLiteral("第二条")); // counts from its own arrival
        m_env->clock.advanceMs(1);
        QCOMPARE(model.visibleKind(), -1);
    }

    // The entry and the exit each take 256 ms, fast at first and settling at the end (half-way
    // through time, seven eighths of the way).
    void aHintFadesInAndOutOnTheClock()
    {
        ExHint::toHint(QStringLiteral("学生端已连接"));
        const struct
        {
            qint64 atMs;
            double presence;
        } course[] = { { 0, 0.0 },    { 128, 0.875 },  { 256, 1.0 },
                       { 2000, 1.0 }, { 2128, 0.125 }, { 2240, 1.0 / 4096 } };
        qint64 nowMs = 0;
        for (const auto &step : course) {
            m_env->clock.advanceMs(step.atMs - nowMs);
            nowMs = step.atMs;
            QVERIFY2(qFuzzyCompare(1.0 + model.presence(0), 1.0 + step.presence),
                     qPrintable(QStringLiteral("at %1 ms: %2").arg(nowMs).arg(model.presence(0))));
        }
        m_env->clock.advanceMs(16);
        QCOMPARE(model.count(), 0);
    }

    void aReplacedHintFadesOutFromWhereItsEntryHadGot()
    {
        ExHint::toHint(QStringLiteral("第一条"));
        m_env->clock.advanceMs(128);
        ExHint::toHint(QStringLiteral("第二条"));
        m_env->clock.advanceMs(128);
        QCOMPARE(model.presence(0), 0.875 * 0.125);
        QCOMPARE(model.presence(1), 0.875);
        m_env->clock.advanceMs(128);
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.presence(0), 1.0);
    }
};

QTEST_GUILESS_MAIN(TestHintRules)
#include "tst_hint_rules.moc"
