// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The home screen's keys: one entry per practice action, with the key sequences that trigger it
// and the name it goes by. The home screen makes one shortcut per entry, the overview lists the
// entries and the action buttons' tips name their keys, all from this one table, so none of them
// can tell the teacher a key that does something else.
//
// Actions used during the answer take a single key (Space, S, the arrows); actions that open
// another screen or end the unit take Ctrl, so that a stray press cannot stop a practice.
class HomeKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Every entry for the view: { action, title, keys (as the overview shows them), sequences
    // (portable texts, for the shortcuts) }, in the order the overview lists them.
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)

public:
    // Named with a capital, as QML reads enumerators.
    enum class Action {
        ToggleCountdown,
        MarkSegment,
        StopUnit,
        NextQuestion,
        PreviousQuestion,
        PullExam,
        OpenRecords,
        ShowKeys,
    };
    Q_ENUM(Action)

    struct Entry
    {
        Action action;
        QString title;
        QList<QKeySequence> sequences;
    };

    using QObject::QObject;

    static const QList<Entry> &table();
    static const Entry &entry(Action action);
    // A key as its key cap reads: "空格", "Ctrl+Enter", "→".
    static QString keyText(const QKeySequence &sequence);
    // The keys of `action` as the overview shows them, one per key cap: the keypad's Enter and
    // the main Enter read the same and are shown once.
    static QStringList keyTexts(Action action);
    // The tip of a button for `action`: its title and its keys, "抽取试题（Ctrl+N）".
    Q_INVOKABLE static QString tipFor(HomeKeys::Action action);
    // Whether `item` takes typed text (an editable text field): the keys leave its typing alone.
    Q_INVOKABLE static bool takesTyping(QObject *item);

    QVariantList entries() const;
};
