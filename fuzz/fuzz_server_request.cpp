// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// The practice server's reading of a request: the body as a JSON object and the members the
// sign-in, unit completion and test control routes require (the steering options of a faults
// body), and a query's id parameters.
#include "practice_state.h"
#include "request_checks.h"
#include "steering_options.h"

#include <QUrlQuery>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QUrlQuery query(QString::fromUtf8(bytes));
    for (const QString &key : { u"student_id"_s, u"exam_id"_s, u"unit_id"_s })
        queryId(query, key);

    const Checked<QJsonObject> body = jsonBody(bytes);
    if (!body) {
        if (body.refusal().code != 7)
            std::abort();
        return 0;
    }
    for (const QString &field : { u"password"_s, u"captcha"_s, u"captchaId"_s })
        requiredText(*body, field);
    requiredInteger(*body, u"unit_id"_s);
    const PracticeSteering steering;
    if (const Checked<PracticeSteering> next = changedSteering(steering, *body); next) {
        // Only settings the body names change.
        if (!body->contains(u"delay_ms"_s) && next->delayMs != steering.delayMs)
            std::abort();
        if (next->unitQuestions < 0 || next->unitQuestions > maxUnitQuestions)
            std::abort();
        // The steering as test control describes it is a body that sets it again.
        const QJsonObject described = steeringJson(*next);
        const Checked<PracticeSteering> again = changedSteering(steering, described);
        if (!again || steeringJson(*again) != described)
            std::abort();
    }
    return 0;
}
