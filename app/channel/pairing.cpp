// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "pairing.h"

#include "data/json_text.h"

// Maps the numeric code of a status message to a state, and a state to its text and to whether a
// connection may be requested. The functions keep no data, so the caller holds the state. No code
// yields connecting or connectionFailed.
Pairing::State Pairing::fromStatusCode(const QJsonValue &code)
{
    // A value without an exact integer becomes -1, which matches no case and so ends as abnormal,
    // just as 7 would.
    switch (exactInteger(code).value_or(-1)) {
    case 0:
        return notConnected;
    case 1:
        return teacherConnected;
    case 2:
        return teacherAway;
    case 3:
        return paired;
    default:
        return abnormal;
    }
}

QString Pairing::text(State state)
{
    switch (state) {
    case notConnected:
        return QStringLiteral("未连接");
    case connecting:
        return QStringLiteral("正在连接...");
    case connectionFailed:
        return QStringLiteral("连接失败");
    case teacherConnected:
        return QStringLiteral("教师端已连接");
    case teacherAway:
        return QStringLiteral("教师端断开，等待重连");
    case paired:
        return QStringLiteral("匹配成功");
    case abnormal:
        break;
    }
    return QStringLiteral("状态异常，请联系技术人员");
}

bool Pairing::allowsConnecting(State state)
{
    return state == notConnected || state == connectionFailed;
}
