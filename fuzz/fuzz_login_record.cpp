// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The stored login record as read back from the secure store: the text decoded into a record
// (members of the wrong type or form refused), its console form with the token masked (the same
// record but for the token), and the
// stored form the application writes, which must read back as the same record.
#include "core/errors.h"
#include "data/app_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const QString shown = LoginData::masked(text);
    LoginData record;
    try {
        record = LoginData::decode(text);
    } catch (const AppError &) {
        return 0; // printed, and read as the empty record
    }
    // What the console shows is the same record with its token masked: it reads back, and never
    // with the token in clear.
    LoginData seen;
    try {
        seen = LoginData::decode(shown);
    } catch (const AppError &error) {
        std::fprintf(stderr, "masked form refused: %s\n", qPrintable(error.text()));
        std::abort();
    }
    LoginData expected = record;
    if (!expected.token.isEmpty())
        expected.token = QStringLiteral("****");
    FUZZ_EXPECT(seen == expected);
    // The stored form reads back as the same record.
    LoginData again;
    try {
        again = LoginData::decode(record.toJson());
    } catch (const AppError &error) {
        std::fprintf(stderr, "stored form refused: %s\n", qPrintable(error.text()));
        std::abort();
    }
    FUZZ_EXPECT(again == record);
    return 0;
}
