// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

// One entry of the system log: what happened, and the local time it happened as "HH:mm:ss".
struct OperationLog
{
    QString message;
    QString time;

    bool operator==(const OperationLog &) const = default;
};
