#pragma once

#include <QString>

// One entry of the system log: what happened, and the local time it happened as "HH:mm:ss".
struct OperationLog
{
    QString message;
    QString time;

    bool operator==(const OperationLog &) const = default;
};
