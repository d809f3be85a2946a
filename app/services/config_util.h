#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The remote configuration, fetched once at start-up: the dialogue channel's address (scheme and
// host) and port, and the object storage address. Until it arrives each holder is empty.
class ConfigUtil
{
public:
    static QString ossUrl();
    static QString wsUrl(); // e.g. "wss://host", the part of the channel address before ":port"
    static QString wsPort(); // e.g. "8081"

    // Fetches the configuration and stores each member that is present and not null. Never fails:
    // a failure is printed and the holders keep what they have.
    static QCoro::Task<> initialize();

    // Sets the holders directly (tools and tests that skip the fetch).
    static void setValues(const QString &ossUrl, const QString &wsUrl, const QString &wsPort);
};
