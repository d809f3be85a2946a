// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace {
// Makes a certificate chain by running openssl three times in one folder: a self-signed authority,
// a server key with its signing request, then the signed server certificate. The last run reads
// files left by the first two, so the order matters, and the first failure stops the rest. A run
// succeeds only if it exits normally with code 0 within 60 seconds; a tool that cannot be started
// counts as failed.
bool runOpenssl(std::initializer_list<const char *> arguments, const QString &dir)
{
    QStringList list;
    for (const char *argument : arguments)
        list.append(QString::fromUtf8(argument));
    QProcess openssl;
    openssl.setWorkingDirectory(dir);
    openssl.start(QStringLiteral("openssl"), list);
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit
        && openssl.exitCode() == 0;
}
} // namespace

bool makeTestCertificates(const QString &dir)
{
    QFile extensions(QDir(dir).filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly))
        return false;
    // Clients match the host they connect to against these names, so both the name and the address
    // are listed.
    extensions.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    // Closing flushes the text to disk before openssl reads it.
    extensions.close();
    return runOpenssl({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key",
                        "-out", "ca.pem", "-days", "2", "-subj", "/CN=Corvasse Test CA", "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign" },
                      dir)
        && runOpenssl({ "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                        "server.csr", "-subj", "/CN=127.0.0.1" },
                      dir)
        && runOpenssl({ "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile",
                        "server.ext" },
                      dir);
}
