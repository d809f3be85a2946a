// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QJsonObject>
#include <QString>
#include <initializer_list>
#include <stdexcept>

// Fails with an invalid-argument error naming the first of `fields` that is absent from `params`
// or null. An empty text counts as given.
inline void requireFields(const QJsonObject &params, std::initializer_list<const char *> fields)
{
    for (const char *field : fields) {
        const QJsonValue value = params.value(QLatin1String(field));
        if (value.isUndefined() || value.isNull())
            throw std::invalid_argument(std::string("Missing required field: ") + field);
    }
}
