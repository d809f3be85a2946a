// The stored login record as read back from the secure store: the text decoded into a record
// (members of the wrong type or form refused), its console form with the token masked, and the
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
    // What the console shows never holds a token that reads back in clear.
    if (!record.token.isEmpty()) {
        try {
            const QString seen = LoginData::decode(shown).token;
            FUZZ_EXPECT(seen.isEmpty() || seen == QStringLiteral("****"));
        } catch (const AppError &) { }
    }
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
