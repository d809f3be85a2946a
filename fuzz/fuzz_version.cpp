// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The version check: the server's version answer read into a VersionInfo, and version texts
// compared. The input is either the answer (a JSON object, compared with the running version) or
// two version texts separated by a line break.
#include "core/errors.h"
#include "data/json_text.h"
#include "fuzz_support.h"
#include "models/version_info.h"
#include "services/version_service.h"

#include <QJsonObject>

namespace {
// Whether `latest` is newer, or nothing when a part is not a decimal integer.
std::optional<bool> newer(const QString &current, const QString &latest)
{
    try {
        return VersionService::_compareVersions(current, latest);
    } catch (const AppError &) {
        return std::nullopt;
    }
}

void compare(const QString &a, const QString &b)
{
    const std::optional<bool> forward = newer(a, b);
    const std::optional<bool> backward = newer(b, a);
    FUZZ_EXPECT(forward.has_value() == backward.has_value());
    if (forward) {
        FUZZ_EXPECT(!(*forward && *backward)); // never each newer than the other
        FUZZ_EXPECT(newer(a, a) == false);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    if (const std::optional<QJsonValue> answer = parseJsonValue(bytes); answer) {
        if (!answer->isObject())
            return 0;
        try {
            const VersionInfo info = VersionInfo::fromJson(answer->toObject());
            compare(QStringLiteral("1.0.0"), info.appVersion());
        } catch (const AppError &) { }
        return 0;
    }
    const qsizetype split = bytes.indexOf('\n');
    if (split < 0)
        return 0;
    compare(QString::fromUtf8(bytes.first(split)), QString::fromUtf8(bytes.sliced(split + 1)));
    return 0;
}
