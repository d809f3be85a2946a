// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "config_util.h"

#include "core/console.h"
#include "core/errors.h"

#include <QJsonObject>

namespace {
// Keeps three configuration texts for the whole process and fills them from the server's answer.
// apply() checks and stores the members through holders(), and the getters hand out copies of
// whatever is stored at that moment, so they give empty strings until something has been set.
struct Holders
{
    QString ossUrl;
    QString wsUrl;
    QString wsPort;
};

Holders &holders()
{
    static Holders values;
    return values;
}

// The article belongs to the name because it goes straight into apply()'s messages, as in: member
// "ws_port" is a number, not a text.
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("a text");
    }
}
} // namespace

QString ConfigUtil::ossUrl()
{
    return holders().ossUrl;
}
QString ConfigUtil::wsUrl()
{
    return holders().wsUrl;
}
QString ConfigUtil::wsPort()
{
    return holders().wsPort;
}

void ConfigUtil::setValues(const QString &ossUrl, const QString &wsUrl, const QString &wsPort)
{
    holders() = Holders { ossUrl, wsUrl, wsPort };
}

void ConfigUtil::apply(const QJsonValue &data)
{
    if (data.isNull())
        return;
    if (!data.isObject())
        throw AppError(QStringLiteral("the configuration is ") + typeName(data)
                       + QStringLiteral(", not an object"));
    const QJsonObject config = data.toObject();
    struct Member
    {
        const char *key;
        const char *label;
        QString Holders::*holder;
    };
    // In this order; a failure stops the remaining members.
    for (const Member &member : { Member { "oss_url", "ossUrl", &Holders::ossUrl },
                                  Member { "ws_url", "ws_url", &Holders::wsUrl },
                                  Member { "ws_port", "ws_port", &Holders::wsPort } }) {
        // value() gives Undefined for an absent key, so an absent member and a null one both leave
        // the earlier text in place.
        const QJsonValue value = config.value(QLatin1String(member.key));
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isString())
            throw AppError(QStringLiteral("member \"%1\" is %2, not a text")
                               .arg(QLatin1String(member.key), typeName(value)));
        // Stored before the next member is looked at: with oss_url a text and ws_url a number, the
        // first is kept and the second throws.
        holders().*member.holder = value.toString();
        Console::print(QStringLiteral("Successfully to fetch ") + QLatin1String(member.label)
                       + QStringLiteral(" from server: ") + value.toString());
    }
}
