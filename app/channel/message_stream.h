#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// One listener of a MessageStream. It receives every text added after it subscribed, each after
// the event that added it has finished, and `ended` once when the stream is closed. Deleting it
// (or its parent) ends the subscription.
class MessageSubscription : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void received(const QString &text);
    void ended();
};

// A broadcast stream of texts with any number of subscribers; one stream lives from its creation
// until it is closed. Texts added after closing are dropped.
class MessageStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A new subscription owned by `owner`. On a closed stream it only receives `ended`.
    MessageSubscription *subscribe(QObject *owner);
    void add(const QString &text);
    void close();
    bool isClosed() const { return m_closed; }

private:
    QList<QPointer<MessageSubscription>> m_subscriptions;
    bool m_closed = false;
};
