// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "home_keys.h"

#include <QQuickItem>
#include <algorithm>

namespace {
QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}
} // namespace

const QList<HomeKeys::Entry> &HomeKeys::table()
{
    // Space starts and pauses, as in every player; S marks a segment; Ctrl+Enter ends the answer
    // as it sends a finished message; the arrows step through the questions; Ctrl+N pulls the
    // next student's exam; Ctrl+H opens the practice history; F1 and ? show this table.
    static const QList<Entry> entries {
        { Action::ToggleCountdown, QStringLiteral("开始/暂停计时"), { keys(Qt::Key_Space) } },
        { Action::MarkSegment, QStringLiteral("分段计时"), { keys(Qt::Key_S) } },
        { Action::StopUnit,
          QStringLiteral("停止计时"),
          { keys(Qt::ControlModifier | Qt::Key_Return),
            keys(Qt::ControlModifier | Qt::Key_Enter) } },
        { Action::NextQuestion,
          QStringLiteral("下一题"),
          { keys(Qt::Key_Right), keys(Qt::Key_Down) } },
        { Action::PreviousQuestion,
          QStringLiteral("上一题"),
          { keys(Qt::Key_Left), keys(Qt::Key_Up) } },
        { Action::PullExam, QStringLiteral("抽取试题"), { keys(Qt::ControlModifier | Qt::Key_N) } },
        { Action::OpenRecords,
          QStringLiteral("练习记录"),
          { keys(Qt::ControlModifier | Qt::Key_H) } },
        { Action::ShowKeys,
          QStringLiteral("快捷键一览"),
          { keys(Qt::Key_F1), keys(Qt::Key_Question) } },
    };
    return entries;
}

const HomeKeys::Entry &HomeKeys::entry(Action action)
{
    const QList<Entry> &entries = table();
    return *std::find_if(entries.cbegin(), entries.cend(),
                         [action](const Entry &entry) { return entry.action == action; });
}

QString HomeKeys::keyText(const QKeySequence &sequence)
{
    static const QList<std::pair<QString, QString>> caps {
        { QStringLiteral("Space"), QStringLiteral("空格") },
        { QStringLiteral("Return"), QStringLiteral("Enter") },
        { QStringLiteral("Right"), QStringLiteral("→") },
        { QStringLiteral("Left"), QStringLiteral("←") },
        { QStringLiteral("Up"), QStringLiteral("↑") },
        { QStringLiteral("Down"), QStringLiteral("↓") },
    };
    QStringList parts = sequence.toString(QKeySequence::PortableText).split(u'+');
    // "Ctrl++" would split into empty parts; no key of the table is the plus key.
    for (QString &part : parts) {
        for (const auto &[name, cap] : caps) {
            if (part == name)
                part = cap;
        }
    }
    return parts.join(u'+');
}

QStringList HomeKeys::keyTexts(Action action)
{
    QStringList texts;
    for (const QKeySequence &sequence : entry(action).sequences) {
        const QString text = keyText(sequence);
        if (!texts.contains(text))
            texts.append(text);
    }
    return texts;
}

QString HomeKeys::tipFor(HomeKeys::Action action)
{
    return entry(action).title + QStringLiteral("（") + keyTexts(action).join(QStringLiteral(" / "))
        + QStringLiteral("）");
}

bool HomeKeys::takesTyping(QObject *item)
{
    const auto *quickItem = qobject_cast<QQuickItem *>(item);
    // Editable text items take input methods; a read-only one does not.
    return quickItem && quickItem->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

QVariantList HomeKeys::entries() const
{
    QVariantList list;
    for (const Entry &entry : table()) {
        QStringList sequences;
        for (const QKeySequence &sequence : entry.sequences)
            sequences.append(sequence.toString(QKeySequence::PortableText));
        list.append(QVariantMap { { QStringLiteral("action"), int(entry.action) },
                                  { QStringLiteral("title"), entry.title },
                                  { QStringLiteral("keys"), keyTexts(entry.action) },
                                  { QStringLiteral("sequences"), sequences } });
    }
    return list;
}
