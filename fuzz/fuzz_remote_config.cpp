// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The remote configuration's answer (`data` of the envelope, any JSON value) stored member by
// member into ConfigUtil's holders.
#include "core/errors.h"
#include "data/json_text.h"
#include "fuzz_support.h"
#include "services/config_util.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    silenceConsole();
    const std::optional<QJsonValue> answer = parseJsonValue(fuzzBytes(data, size));
    if (!answer)
        return 0;
    const QString before = QStringLiteral("\x01");
    ConfigUtil::setValues(before, before, before);
    bool stored = true;
    try {
        ConfigUtil::apply(*answer);
    } catch (const AppError &) {
        stored = false;
        FUZZ_EXPECT(!answer->isNull());
    }
    if (!stored || !answer->isObject())
        return 0;
    // Every member that is a text is stored; every other holder keeps what it had.
    const QJsonObject config = answer->toObject();
    auto expected = [&config, &before](const char *key) {
        const QJsonValue value = config.value(QLatin1String(key));
        return value.isString() ? value.toString() : before;
    };
    FUZZ_EXPECT(ConfigUtil::ossUrl() == expected("oss_url"));
    FUZZ_EXPECT(ConfigUtil::wsUrl() == expected("ws_url"));
    FUZZ_EXPECT(ConfigUtil::wsPort() == expected("ws_port"));
    return 0;
}
