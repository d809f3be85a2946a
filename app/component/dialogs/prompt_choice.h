// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QQmlEngine>

// The answer given in a prompt dialog: yes, no, or none when it was closed another way. Answering
// closes the dialog; only the first answer counts.
class PromptChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The flow that asks creates the choice")

public:
    enum class Answer { none, yes, no };
    Q_ENUM(Answer)

    using QObject::QObject;

    Answer answer() const { return m_answer; }
    Q_INVOKABLE void answerYes();
    Q_INVOKABLE void answerNo();

private:
    void close(Answer answer);

    Answer m_answer = Answer::none;
};
