// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

using namespace Qt::StringLiterals;

namespace {

// Assembles the server from its shared state, the HTTP routes and the dialogue channel, and brings
// it up in two steps. The constructor runs setUp(), which loads the sample data, checks the keys
// and prepares TLS, and keeps the outcome in m_ready; listen() then binds HTTP first and the
// dialogue channel second. Failures leave their reason in m_error instead of throwing. The default
// paths come from existingFile(), which falls back to its last candidate even when no file is
// there, so a missing file shows only when it is loaded.
QString existingFile(const QStringList &candidates)
{
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return candidates.last();
}

} // namespace

PracticeServer::PracticeServer(Options options, QObject *parent)
    : QObject(parent),
      m_state(std::move(options)),
      m_router(m_http, m_state, this),
      m_dialogue(m_state)
{
    // The routes are added even if this fails. listen() refuses to bind while m_ready is false, so
    // handlers are not served without sample data.
    m_ready = setUp();
    addSigninRoutes(m_router);
    addExamRoutes(m_router);
    addConfigRoutes(m_router);
    if (m_state.options.testControl)
        addControlRoutes(m_router);
}

PracticeServer::~PracticeServer() = default;

QString PracticeServer::defaultDataFile()
{
    // Files beside the executable win over the source tree, whose path is fixed at build time.
    // applicationDirPath() needs the application object to exist already.
    const QString dir = QCoreApplication::applicationDirPath();
    return existingFile({ dir + u"/sample.json"_s, dir + u"/data/sample.json"_s,
                          QStringLiteral(CORVASSE_SERVER_SOURCE_DIR "/data/sample.json") });
}

QString PracticeServer::defaultKeysFile()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return existingFile({ dir + u"/dev-keys.json"_s,
                          QStringLiteral(CORVASSE_SERVER_SOURCE_DIR "/../config/dev-keys.json") });
}

bool PracticeServer::setUp()
{
    const Options &options = m_state.options;
    const QString dataFile = options.dataFile.isEmpty() ? defaultDataFile() : options.dataFile;
    m_state.data = SampleData::loadFile(dataFile, &m_error);
    if (!m_state.data)
        return false;

    // Repeated here because Options can be filled in directly, without the command line's key
    // readers.
    if (options.keys.k1.size() != cipher::keyHalfSize
        || options.keys.k2.size() != cipher::keyHalfSize) {
        m_error = u"both key halves must be 32 bytes"_s;
        return false;
    }

    // Plain HTTP is ready at this point; m_tls stays empty.
    if (!usesTls())
        return true;
    if (!QSslSocket::supportsSsl()) {
        m_error = u"TLS is not available in this Qt build"_s;
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(options.tlsCertFile);
    if (chain.isEmpty()) {
        m_error = u"no PEM certificate in "_s + options.tlsCertFile;
        return false;
    }
    QFile keyFile(options.tlsKeyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        m_error = u"cannot read the TLS key "_s + options.tlsKeyFile;
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    // QSslKey has to be told the algorithm and comes out null when the PEM does not match it,
    // hence the second try as EC. No passphrase is passed, so an encrypted key ends up null as
    // well.
    QSslKey key(pem, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec);
    if (key.isNull()) {
        m_error = u"no unencrypted RSA or EC private key (PEM) in "_s + options.tlsKeyFile;
        return false;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_http.sslSetup(configuration);
    m_tls = configuration;
    return true;
}

quint16 PracticeServer::listen()
{
    if (!m_ready)
        return 0;
    // Keeps the port really bound, which baseUrl() reads: a request for 0 yields whatever free
    // port the system picked.
    m_state.port = m_http.listen(QHostAddress::LocalHost, m_state.options.port);
    if (m_state.port == 0) {
        m_error = u"cannot listen on 127.0.0.1:"_s + QString::number(m_state.options.port);
        return 0;
    }
    // The null pointer stands for a channel without TLS. m_tls is filled exactly when a ready
    // server uses TLS, so this agrees with the scheme dialogueUrl() reports.
    m_state.wsPort = m_dialogue.listen(m_state.options.wsPort, m_tls ? &*m_tls : nullptr);
    if (m_state.wsPort == 0) {
        m_error = m_dialogue.errorString();
        return 0;
    }
    return m_state.port;
}
