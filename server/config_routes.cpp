// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// Configuration and version: the question key half K2, the addresses the client connects to,
// and the version on offer.

#include "practice_state.h"
#include "routes.h"

#include <QHttpServerRequest>
#include <QJsonObject>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

Envelope configEncr(PracticeState &state, const QHttpServerRequest &)
{
    return Envelope::ok(
        QJsonObject { { u"server_key"_s, QString::fromLatin1(state.options.keys.k2.toBase64()) } });
}

Envelope configProto(PracticeState &state, const QHttpServerRequest &)
{
    const QString ossUrl
        = state.options.ossUrl.isEmpty() ? state.baseUrl().toString() : state.options.ossUrl;
    // The client joins ws_url, ":", ws_port and the channel's path: the dialogue channel's own
    // listening address.
    const QUrl dialogue = state.dialogueUrl();
    return Envelope::ok(QJsonObject {
        { u"oss_url"_s, ossUrl },
        { u"ws_url"_s, QString(dialogue.scheme() + u"://"_s + dialogue.host()) },
        { u"ws_port"_s, QString::number(dialogue.port()) }, // a text, not a number
    });
}

Envelope version(PracticeState &state, const QHttpServerRequest &request)
{
    const QUrlQuery query = request.query();
    if (!query.hasQueryItem(u"app"_s))
        return Envelope::refused(u"缺少参数：app"_s);
    if (query.queryItemValue(u"app"_s, QUrl::FullyDecoded) != u"teacher"_s)
        return Envelope::refused(u"不支持的应用类型"_s);
    return Envelope::ok(QJsonObject { { u"app_version"_s, state.steering.appVersion },
                                      { u"app_url_mac"_s, state.steering.downloadUrl } });
}

} // namespace

void addConfigRoutes(Router &router)
{
    router.add(u"/admin/config/config/encr"_s, Router::Method::Get, configEncr);
    router.add(u"/admin/config/config/proto"_s, Router::Method::Get, configProto);
    router.add(u"/admin/config/version"_s, Router::Method::Get, version);
}
