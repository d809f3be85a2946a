// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// One listener of a Broadcast. Deleting it (or its owner) ends the listening; `ended` comes once
// when the broadcast is closed.
class BroadcastSubscription : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void ended();
};

// A broadcast stream of values of one type: any number of listeners, each value delivered to the
// listeners present when it was added, after the event that added it has finished, in the order
// added. A later listener sees none of the earlier values. After close() values are dropped.
template<typename T> class Broadcast
{
public:
    using Listener = std::function<void(const T &)>;

    Broadcast() = default;
    Broadcast(const Broadcast &) = delete;
    Broadcast &operator=(const Broadcast &) = delete;

    // Calls `listener` with every later value; the subscription is owned by `owner`. On a closed
    // broadcast it only receives `ended`.
    BroadcastSubscription *listen(QObject *owner, Listener listener)
    {
        auto *subscription = new BroadcastSubscription(owner);
        if (m_closed) {
            QMetaObject::invokeMethod(
                subscription, [subscription] { Q_EMIT subscription->ended(); },
                Qt::QueuedConnection);
            return subscription;
        }
        m_listeners.append({ subscription, std::make_shared<Listener>(std::move(listener)) });
        return subscription;
    }

    void add(const T &value)
    {
        if (m_closed)
            return;
        m_listeners.removeIf([](const Entry &entry) { return entry.subscription.isNull(); });
        // Queued on each subscription: one deleted meanwhile receives nothing.
        for (const Entry &entry : std::as_const(m_listeners)) {
            BroadcastSubscription *target = entry.subscription.data();
            QMetaObject::invokeMethod(
                target, [listener = entry.listener, value] { (*listener)(value); },
                Qt::QueuedConnection);
        }
    }

    void close()
    {
        if (m_closed)
            return;
        m_closed = true;
        for (const Entry &entry : std::as_const(m_listeners)) {
            if (BroadcastSubscription *target = entry.subscription.data())
                QMetaObject::invokeMethod(
                    target, [target] { Q_EMIT target->ended(); }, Qt::QueuedConnection);
        }
        m_listeners.clear();
    }

    bool isClosed() const { return m_closed; }

private:
    struct Entry
    {
        QPointer<BroadcastSubscription> subscription;
        std::shared_ptr<Listener> listener;
    };
    QList<Entry> m_listeners;
    bool m_closed = false;
};
