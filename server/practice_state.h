// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "cipher.h"
#include "sample_data.h"
#include "session_store.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

// How the captcha endpoint shapes its answer: as it should be, or one of the odd answers the
// client has to cope with.
enum class CaptchaShape {
    Normal,
    EmptyId, // captchaId "" (the picture is still sent)
    NullId, // captchaId null (the picture is still sent)
    NullData, // code 0 with data null
    Refused, // code 7: the captcha could not be made
};

// How the login endpoint shapes the answer to an accepted sign-in. A refused sign-in is
// refused whatever the shape.
enum class LoginShape {
    Normal,
    EmptyToken, // token "" (no session is opened)
    EmailNotInteger, // user.email "teacher@example.com" instead of the class id as decimal text
};

// How the questions endpoint shapes a unit's questions: all four texts of every question, or odd
// texts in some of them that the client has to cope with.
enum class QuestionShape {
    Normal,
    OddTexts, // the first question's topic_title_encr "", the second's four texts null
    ShortCipher, // the last question's topic_answer_encr the Base64 of 8 bytes
    FirstThree, // only the unit's first three questions
    SparseStudent, // the student's job_code null, major_names and job_desc left out
    NoStudent, // "student" null
};

// How the exam pull answers: the class's exam, or no exam at all.
enum class ExamShape {
    Normal,
    None, // data null
    Empty, // data {}
    NoStudents, // the exam with an empty "students" list
};

// The shapes' names on the command line and in test control: "normal", "empty_id", …
QString shapeName(CaptchaShape shape);
QString shapeName(LoginShape shape);
QString shapeName(QuestionShape shape);
QString shapeName(ExamShape shape);
// Nothing for a name that is not one of the names above.
std::optional<CaptchaShape> captchaShapeNamed(const QString &name);
std::optional<LoginShape> loginShapeNamed(const QString &name);
std::optional<QuestionShape> questionShapeNamed(const QString &name);
std::optional<ExamShape> examShapeNamed(const QString &name);
QStringList captchaShapeNames();
QStringList loginShapeNames();
QStringList questionShapeNames();
QStringList examShapeNames();

// The most questions a unit may be made to answer (PracticeSteering::unitQuestions).
constexpr int maxUnitQuestions = 5000;

// What a test may change while the server runs (also through POST /__control/… when test
// control is on): faults to inject, odd sign-in answers, the captcha answer, the version on
// offer and a dialogue channel that drops. Each field is one steering option, named for the
// command line and for test control in steering_options.cpp.
struct PracticeSteering
{
    int delayMs = 0; // every answer waits this long
    QStringList failPaths; // answered with HTTP 500
    QStringList malformedPaths; // answered with `malformedBody` instead of an envelope
    QByteArray malformedBody = "not json";
    QStringList hangPaths; // never answered: held until the client hangs up
    bool expireTokens = false; // every token counts as expired (code 10)
    bool examCodeExpired = false; // the student's login code counts as expired
    int dropTeacherAfterMs = 0; // a teacher's dialogue channel is cut this long after it opened
    CaptchaShape captchaShape = CaptchaShape::Normal;
    LoginShape loginShape = LoginShape::Normal;
    QuestionShape questionShape = QuestionShape::Normal;
    ExamShape examShape = ExamShape::Normal;
    int unitQuestions = 0; // every unit answers this many questions, its own repeated; 0: its own
    QString captchaAnswer; // empty: a random answer per captcha
    QString appVersion = QStringLiteral("1.0.0");
    QString downloadUrl = QStringLiteral("https://example.com/corvasse/download");
};

struct PracticeServerOptions
{
    QString dataFile; // empty: PracticeServer::defaultDataFile()
    KeyHalves keys;
    quint16 port = 0; // 0: any free port
    quint16 wsPort = 0; // the dialogue channel's port; 0: any free port
    QString tlsCertFile;
    QString tlsKeyFile;
    std::chrono::seconds tokenTtl { 24 * 3600 };
    std::chrono::seconds captchaTtl { 300 };
    QString ossUrl; // empty: the base address
    bool testControl = false;
    bool logRequests = true;
    PracticeSteering steering; // at start and after a reset
};

// What the endpoints share: the options the server started with, the sample data, the steering
// in force, the sessions and the practised units. Owned by the server, alive as long as it is.
struct PracticeState
{
    explicit PracticeState(PracticeServerOptions startOptions);

    const PracticeServerOptions options;
    PracticeSteering steering;
    std::optional<SampleData> data; // loaded before the server listens
    SessionStore sessions;
    QHash<std::pair<int, int>, QSet<int>> practised; // (exam id, student id) → unit ids
    quint16 port = 0; // the bound HTTP port, once listening
    quint16 wsPort = 0; // the dialogue channel's bound port, once listening
    // Sends one frame, as it is, to every teacher on the dialogue channel (a text frame holding
    // `frame` as UTF-8, or a binary one); returns how many got it. Set by the dialogue channel.
    std::function<int(const QByteArray &frame, bool binary)> sendToTeachers;

    // Units the student has practised in the exam.
    QSet<int> practisedUnits(int examId, int studentId) const
    {
        return practised.value({ examId, studentId });
    }
    bool usesTls() const { return !options.tlsCertFile.isEmpty(); }
    QUrl baseUrl() const;
    // Where the dialogue channel listens: scheme and host as the configuration offers them
    // ("ws://127.0.0.1", or "wss://…" with TLS) and the bound port.
    QUrl dialogueUrl() const;

    // One line "practice-server: WHAT -> OUTCOME" on standard error, unless logging is off.
    void log(const QString &what, const QString &outcome) const;
};
