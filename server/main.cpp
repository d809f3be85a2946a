// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

// practice-server: the reference server for running Corvasse locally and for its network tests.
// The first line on standard output is the base address, the second the dialogue channel's
// address; one line per request and per dialogue event goes to standard error. Exit codes: 2 for a
// bad command line, data file or key setting, 1 when the server cannot listen.

#include "practice_server.h"
#include "steering_options.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Turns the command line into PracticeServer::Options, builds the server from them and hands
// control to Qt's event loop. main() works through the settings in stages (numbers, steering, key
// halves, TLS files), and a bad one ends the run through failSetup() before a server exists. The
// server then checks its own files, and listening comes last, because the addresses to print are
// known only once the ports are bound. faultsKeys() builds its part of the help text from
// steeringOptions(), so the help follows that table.
constexpr int exitBadSetup = 2;
constexpr int exitCannotListen = 1;

// Hands back the exit code, so that a check in main() can report and leave in one statement.
int failSetup(const QString &message)
{
    std::fputs((u"practice-server: "_s + message + u'\n').toUtf8().constData(), stderr);
    return exitBadSetup;
}

// The steering options' JSON keys for POST /__control/faults, each with its command-line option
// when that is not the key in kebab case.
QString faultsKeys()
{
    QStringList keys;
    for (const SteeringOption &entry : steeringOptions()) {
        QString key = entry.key.toString();
        // The replacement runs on a copy, as QString::replace() changes its object and the key
        // itself must keep its underscores. A key "a_b" with the option "a-b" is listed as "a_b";
        // with the option "c" it becomes "a_b (--c)".
        if (QString(key).replace(u'_', u'-') != entry.option)
            key += u" (--"_s + entry.option + u')';
        keys.append(key);
    }
    return keys.join(u", "_s);
}

} // namespace

int main(int argc, char *argv[])
{
    // Captchas are drawn with QPainter, which needs a GUI application even on a headless host.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen while this object is constructed, so the variable has to be
    // set before it. A value already in the environment wins over "offscreen".
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"practice-server"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Corvasse reference practice server (HTTP API and dialogue channel)"_s);
    parser.addHelpOption();
    // Without a value name the option is a plain flag; with one it takes a value. A fallback shows
    // up in value() but does not make isSet() true.
    const auto option = [&parser](const QString &name, const QString &help,
                                  const QString &valueName = {}, const QString &fallback = {}) {
        parser.addOption(QCommandLineOption(name, help, valueName, fallback));
    };
    option(u"port"_s, u"Port on 127.0.0.1; 0 picks a free one."_s, u"N"_s, u"0"_s);
    option(u"data"_s, u"Sample data file (JSON)."_s, u"FILE"_s);
    option(u"k1"_s, u"First key half, 32 bytes as Base64."_s, u"BASE64"_s);
    option(u"k2"_s, u"Second key half, 32 bytes as Base64."_s, u"BASE64"_s);
    option(u"keys"_s, u"Key halves file {\"k1\": …, \"k2\": …} (default: the demo keys)."_s,
           u"FILE"_s);
    option(u"tls-cert"_s, u"PEM certificate: serve HTTPS."_s, u"FILE"_s);
    option(u"tls-key"_s, u"PEM private key of the certificate."_s, u"FILE"_s);
    option(u"token-ttl"_s, u"Lifetime of a login token in seconds."_s, u"SECONDS"_s, u"86400"_s);
    option(u"captcha-ttl"_s, u"Lifetime of a captcha in seconds."_s, u"SECONDS"_s, u"300"_s);
    option(u"ws-port"_s,
           u"Port of the dialogue channel on 127.0.0.1 (offered in the configuration); 0 picks "
           u"a free one."_s,
           u"N"_s, u"0"_s);
    option(u"oss-url"_s, u"oss_url offered in the configuration (default: the base address)."_s,
           u"URL"_s);
    addSteeringOptions(parser);
    option(u"test-control"_s,
           u"Enable POST /__control/{faults,captcha,version,teacher_frame,reset}. faults takes a "
           u"JSON object of any of the steering options above by their JSON keys: "_s
               + faultsKeys()
               + u"; captcha takes {\"answer\"}, version {\"app_version\", \"app_url_mac\"}; "
                 u"teacher_frame sends every teacher on the dialogue channel one frame, "
                 u"{\"text\": TEXT} or {\"binary\": BASE64}, with \"repeat\": N for the content "
                 u"N times over; reset returns to the options given here."_s);
    option(u"quiet"_s, u"Do not log requests and dialogue events."_s);
    // process() deals with --help and unknown options itself and ends the program there, so every
    // option has to be added before this call.
    parser.process(app);

    // The parser collects stray words without complaint, so they are refused here, naming the
    // first.
    if (!parser.positionalArguments().isEmpty())
        return failSetup(u"unexpected argument "_s + parser.positionalArguments().constFirst());

    PracticeServer::Options options;
    QString error;
    const auto port = commandLineNumber(parser, u"port"_s, 0, 65535, &error);
    const auto wsPort = commandLineNumber(parser, u"ws-port"_s, 0, 65535, &error);
    // The upper bound is 10 * 365 * 86400 = 315360000 seconds, ten years of 365 days. Lifetimes
    // start at 1, unlike the ports, where 0 has a meaning.
    const auto tokenTtl = commandLineNumber(parser, u"token-ttl"_s, 1, 10LL * 365 * 86400, &error);
    const auto captchaTtl = commandLineNumber(parser, u"captcha-ttl"_s, 1, 86400, &error);
    if (!port || !wsPort || !tokenTtl || !captchaTtl)
        return failSetup(error);
    const std::optional<PracticeSteering> steering = steeringFromCommandLine(parser, &error);
    if (!steering)
        return failSetup(error);
    // The casts to quint16 lose nothing, since both numbers were held to 0..65535 above.
    options.port = quint16(*port);
    options.wsPort = quint16(*wsPort);
    options.tokenTtl = std::chrono::seconds(*tokenTtl);
    options.captchaTtl = std::chrono::seconds(*captchaTtl);
    options.steering = *steering;
    options.dataFile = parser.value(u"data"_s);

    // One half is enough to count as given. A lone --k1 beside --keys is therefore reported as a
    // conflict, and a lone --k1 without --keys as an incomplete pair.
    const bool halvesGiven = parser.isSet(u"k1"_s) || parser.isSet(u"k2"_s);
    if (halvesGiven && parser.isSet(u"keys"_s))
        return failSetup(u"give either --k1 and --k2 or --keys, not both"_s);
    std::optional<KeyHalves> keys;
    if (halvesGiven) {
        if (!parser.isSet(u"k1"_s) || !parser.isSet(u"k2"_s))
            return failSetup(u"--k1 and --k2 go together"_s);
        keys = cipher::keyHalvesFromBase64(parser.value(u"k1"_s), parser.value(u"k2"_s), &error);
    } else {
        const QString keysFile
            = parser.isSet(u"keys"_s) ? parser.value(u"keys"_s) : PracticeServer::defaultKeysFile();
        keys = cipher::readKeyFile(keysFile, &error);
    }
    // Covers both sources of the halves: whichever branch ran left its reason in error.
    if (!keys)
        return failSetup(error);
    options.keys = *keys;

    // The two flags differ exactly when one file is given without the other. With neither, both
    // paths stay empty and the server speaks plain HTTP.
    if (parser.isSet(u"tls-cert"_s) != parser.isSet(u"tls-key"_s))
        return failSetup(u"--tls-cert and --tls-key go together"_s);
    options.tlsCertFile = parser.value(u"tls-cert"_s);
    options.tlsKeyFile = parser.value(u"tls-key"_s);

    options.ossUrl = parser.value(u"oss-url"_s);
    options.testControl = parser.isSet(u"test-control"_s);
    options.logRequests = !parser.isSet(u"quiet"_s);

    // Declared after app, so it is destroyed before it, and it stays alive for as long as exec()
    // runs.
    PracticeServer server(options);
    if (!server.isReady())
        return failSetup(server.errorString());
    // Not failSetup(), because this failure has an exit code of its own.
    if (server.listen() == 0) {
        std::fputs((u"practice-server: "_s + server.errorString() + u'\n').toUtf8().constData(),
                   stderr);
        return exitCannotListen;
    }

    std::fputs((server.baseUrl().toString() + u'\n' + server.dialogueUrl().toString() + u'\n')
                   .toUtf8()
                   .constData(),
               stdout);
    // Standard output into a pipe is normally buffered in blocks. Without the flush, a program
    // that started the server and waits for the addresses could wait as long as the event loop
    // runs.
    std::fflush(stdout);
    return app.exec();
}
