/*
 * Broadcasts texts to subscribers through queued calls, so neither add() nor close() runs a
 * listener's code directly. Owners hold the subscriptions; the stream keeps only weak pointers to
 * them.
 */
#include "message_stream.h"

MessageSubscription *MessageStream::subscribe(QObject *owner)
{
    auto *subscription = new MessageSubscription(owner);
    if (m_closed) {
        // Queued so that the caller can connect to `ended` after subscribe() returns; emitted at
        // once, it would be lost.
        QMetaObject::invokeMethod(
            subscription, [subscription] { Q_EMIT subscription->ended(); }, Qt::QueuedConnection);
        return subscription;
    }
    m_subscriptions.append(subscription);
    return subscription;
}

void MessageStream::add(const QString &text)
{
    if (m_closed)
        return;
    // Deleted subscriptions have become null pointers; they are dropped first so that each target
    // below is live.
    m_subscriptions.removeAll(nullptr);
    // Queued per subscriber: those present now receive it once the current event is done; one
    // that is deleted meanwhile receives nothing.
    for (const QPointer<MessageSubscription> &subscription : std::as_const(m_subscriptions)) {
        MessageSubscription *target = subscription.data();
        QMetaObject::invokeMethod(
            target, [target, text] { Q_EMIT target->received(text); }, Qt::QueuedConnection);
    }
}

void MessageStream::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_subscriptions.removeAll(nullptr);
    // Queued after texts added earlier, so a subscriber gets those before `ended`.
    for (const QPointer<MessageSubscription> &subscription : std::as_const(m_subscriptions)) {
        MessageSubscription *target = subscription.data();
        QMetaObject::invokeMethod(
            target, [target] { Q_EMIT target->ended(); }, Qt::QueuedConnection);
    }
    m_subscriptions.clear();
}
