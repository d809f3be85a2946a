#include "practice_state.h"

using namespace Qt::StringLiterals;

PracticeState::PracticeState(PracticeServerOptions startOptions)
    : options(std::move(startOptions)),
      steering(options.steering),
      sessions(options.tokenTtl, options.captchaTtl)
{ }

QUrl PracticeState::baseUrl() const
{
    QUrl url;
    url.setScheme(usesTls() ? u"https"_s : u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(port);
    return url;
}
