// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The practice server's dialogue channel: a frame a teacher's or a student client sends, read as
// the hub reads it, and the server's own error frame, which must carry any text unchanged.
#include "dialogue_protocol.h"

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text
        = QString::fromUtf8(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QStringList *relays : { &dialogue::teacherRelays(), &dialogue::studentRelays() }) {
        const dialogue::Incoming incoming = dialogue::readIncoming(text, *relays);
        if (incoming.kind == dialogue::Incoming::Kind::Relay && !relays->contains(incoming.type))
            std::abort();
    }
    const std::optional<QJsonObject> error = dialogue::objectOf(dialogue::errorFrame(text));
    if (!error || error->value(u"message"_s).toString() != text
        || error->value(u"type"_s).toString() != u"error"_s)
        std::abort();
    return 0;
}
