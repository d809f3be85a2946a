// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "steering_options.h"

#include "practice_state.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QJsonArray>
#include <algorithm>
#include <limits>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

using Kind = SteeringOption::Kind;

// Describes the server's switches in one table and derives the rest from it: the checks on values,
// the JSON view of the steering, changes sent as JSON, and the command-line options. Each entry
// ties a JSON key and an option name to one PracticeSteering field through a reader and a writer
// built on the jsonOf() and assign() overloads. JSON bodies and command-line values both end in
// SteeringOption::set(), which checks before it writes. addSteeringOptions() has to run before the
// parser does, and steeringFromCommandLine() after it.
QJsonValue jsonOf(int value)
{
    return value;
}

// Needs its own overload: a bool would otherwise be promoted to int and show as 1 instead of true.
QJsonValue jsonOf(bool value)
{
    return value;
}

QJsonValue jsonOf(const QString &value)
{
    return value;
}

QJsonValue jsonOf(const QByteArray &value)
{
    // JSON text is Unicode, so the bytes are read as UTF-8, and assign() for QByteArray does the
    // reverse. Bytes that are not valid UTF-8 do not survive the trip.
    return QString::fromUtf8(value);
}

QJsonValue jsonOf(const QStringList &value)
{
    return toJsonArray(value);
}

QJsonValue jsonOf(CaptchaShape shape)
{
    return shapeName(shape);
}

QJsonValue jsonOf(LoginShape shape)
{
    return shapeName(shape);
}

QJsonValue jsonOf(QuestionShape shape)
{
    return shapeName(shape);
}

QJsonValue jsonOf(ExamShape shape)
{
    return shapeName(shape);
}

// From a value the option's entry accepts.
void assign(int &field, const QJsonValue &value)
{
    field = value.toInt();
}

void assign(bool &field, const QJsonValue &value)
{
    field = value.toBool();
}

void assign(QString &field, const QJsonValue &value)
{
    field = value.toString();
}

void assign(QByteArray &field, const QJsonValue &value)
{
    field = value.toString().toUtf8();
}

void assign(QStringList &field, const QJsonValue &value)
{
    // The new list replaces the old one: sending /b when the list holds /a leaves only /b, and an
    // empty array clears it.
    field.clear();
    for (const QJsonValue &item : value.toArray())
        field.append(item.toString());
}

void assign(CaptchaShape &field, const QJsonValue &value)
{
    field = captchaShapeNamed(value.toString()).value_or(field);
}

void assign(LoginShape &field, const QJsonValue &value)
{
    field = loginShapeNamed(value.toString()).value_or(field);
}

void assign(QuestionShape &field, const QJsonValue &value)
{
    field = questionShapeNamed(value.toString()).value_or(field);
}

void assign(ExamShape &field, const QJsonValue &value)
{
    field = examShapeNamed(value.toString()).value_or(field);
}

// The member pointer is a template argument, so each field gets a plain function of the same
// signature, whose address the table can hold. The field's type picks the jsonOf() overload, which
// has to be declared above this point to be found.
template<auto member> QJsonValue readField(const PracticeSteering &steering)
{
    return jsonOf(steering.*member);
}

template<auto member> void writeField(PracticeSteering &steering, const QJsonValue &value)
{
    assign(steering.*member, value);
}

// T is deduced from the member pointer's type, so no object is needed and the kind is known at
// compile time. QString and QByteArray are both Text, as both travel as a JSON string.
template<typename T> consteval Kind kindOf(T PracticeSteering::*)
{
    if constexpr (std::is_same_v<T, int>)
        return Kind::Count;
    else if constexpr (std::is_same_v<T, bool>)
        return Kind::Flag;
    else if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>)
        return Kind::Text;
    else if constexpr (std::is_same_v<T, QStringList>)
        return Kind::Paths;
    else
        return Kind::Shape; // jsonOf() and assign() take only the shapes' enums
}

// Naming a field once gives its kind, reader and writer together, so an entry cannot read one
// field and write another.
template<auto member>
constexpr SteeringOption::Field fieldOf { kindOf(member), &readField<member>, &writeField<member> };

constexpr int anyInt = std::numeric_limits<int>::max();

using S = PracticeSteering;

// A new switch needs a field in PracticeSteering and an entry here; a field of a new type also
// needs its jsonOf() and assign(). The JSON key and the option name may differ in more than the
// dash, as app_url_mac and download-url do. So may the two bounds of a count: a delay_ms of 700000
// is accepted as JSON but refused on the command line, where 600000 is the limit.
constexpr SteeringOption table[] = {
    { .key = u"delay_ms",
      .option = u"delay-ms",
      .kind = Kind::Count,
      .valueName = u"N",
      .help = u"Delay every answer by N milliseconds.",
      .field = fieldOf<&S::delayMs>,
      .maximum = anyInt,
      .commandLineMaximum = 600000 },
    { .key = u"fail_paths",
      .option = u"fail-path",
      .kind = Kind::Paths,
      .valueName = u"PATH",
      .help = u"Answer PATH with HTTP 500 (repeatable).",
      .field = fieldOf<&S::failPaths> },
    { .key = u"malformed_paths",
      .option = u"malformed-path",
      .kind = Kind::Paths,
      .valueName = u"PATH",
      .help = u"Answer PATH with a body that is not an envelope (repeatable).",
      .field = fieldOf<&S::malformedPaths> },
    { .key = u"malformed_body",
      .option = u"malformed-body",
      .kind = Kind::Text,
      .valueName = u"TEXT",
      .help = u"The body sent for --malformed-path.",
      .field = fieldOf<&S::malformedBody> },
    { .key = u"hang_paths",
      .option = u"hang-path",
      .kind = Kind::Paths,
      .valueName = u"PATH",
      .help = u"Never answer PATH: the request is held until the client hangs up (repeatable).",
      .field = fieldOf<&S::hangPaths> },
    { .key = u"expire_tokens",
      .option = u"expire-tokens",
      .kind = Kind::Flag,
      .help = u"Every token counts as expired (code 10).",
      .field = fieldOf<&S::expireTokens> },
    { .key = u"exam_code_expired",
      .option = u"expired-exam-code",
      .kind = Kind::Flag,
      .help = u"Units, questions and the dialogue channel are refused: the student's login code "
              u"has expired.",
      .field = fieldOf<&S::examCodeExpired> },
    { .key = u"drop_teacher_after_ms",
      .option = u"drop-teacher-after-ms",
      .kind = Kind::Count,
      .valueName = u"N",
      .help = u"Cut each teacher's dialogue channel N milliseconds after it opened (0: never).",
      .field = fieldOf<&S::dropTeacherAfterMs>,
      .maximum = anyInt,
      .commandLineMaximum = 86400000 },
    { .key = u"captcha_shape",
      .option = u"captcha-shape",
      .kind = Kind::Shape,
      .valueName = u"SHAPE",
      .help = u"Captcha answers as SHAPE: normal, empty_id (captchaId \"\"), null_id (captchaId "
              u"null), null_data (data null) or refused (code 7).",
      .field = fieldOf<&S::captchaShape>,
      .shapeNames = captchaShapeNames },
    { .key = u"login_shape",
      .option = u"login-shape",
      .kind = Kind::Shape,
      .valueName = u"SHAPE",
      .help = u"Answers to accepted logins as SHAPE: normal, empty_token (token \"\") or "
              u"email_not_integer (user.email \"teacher@example.com\").",
      .field = fieldOf<&S::loginShape>,
      .shapeNames = loginShapeNames },
    { .key = u"question_shape",
      .option = u"question-shape",
      .kind = Kind::Shape,
      .valueName = u"SHAPE",
      .help = u"A unit's questions as SHAPE: normal; odd_texts (the first question's "
              u"topic_title_encr empty and the second's texts null); short_cipher (the last "
              u"question's topic_answer_encr too short to decipher); first_three (only three "
              u"questions); sparse_student (the student's job_code null, major_names and "
              u"job_desc left out); no_student (student null).",
      .field = fieldOf<&S::questionShape>,
      .shapeNames = questionShapeNames },
    { .key = u"exam_shape",
      .option = u"exam-shape",
      .kind = Kind::Shape,
      .valueName = u"SHAPE",
      .help = u"The exam pull as SHAPE: normal, none (data null), empty (data {}) or "
              u"no_students (the exam with an empty students list).",
      .field = fieldOf<&S::examShape>,
      .shapeNames = examShapeNames },
    { .key = u"unit_questions",
      .option = u"unit-questions",
      .kind = Kind::Count,
      .valueName = u"N",
      .help = u"Every unit answers N questions, its own repeated in order (0: only its own).",
      .field = fieldOf<&S::unitQuestions>,
      .maximum = maxUnitQuestions,
      .commandLineMaximum = maxUnitQuestions },
    { .key = u"captcha_answer",
      .option = u"captcha-answer",
      .kind = Kind::Text,
      .valueName = u"TEXT",
      .help = u"Every captcha's answer is TEXT (still drawn).",
      .field = fieldOf<&S::captchaAnswer> },
    { .key = u"app_version",
      .option = u"app-version",
      .kind = Kind::Text,
      .valueName = u"V",
      .help = u"Version offered to the client.",
      .field = fieldOf<&S::appVersion> },
    { .key = u"app_url_mac",
      .option = u"download-url",
      .kind = Kind::Text,
      .valueName = u"URL",
      .help = u"Download address offered with the version.",
      .field = fieldOf<&S::downloadUrl> },
};

// Each entry's kind fits its field, and a count's command-line bound is within its bound. (That a
// shape has its names is checked as the options are registered: a sanitizer build does not take
// the address of the names as a constant.)
static_assert(std::ranges::all_of(table, [](const SteeringOption &entry) {
    return entry.kind == entry.field.kind;
}));
static_assert(std::ranges::all_of(table, [](const SteeringOption &entry) {
    // steeringFromCommandLine() relies on this order of bounds: a count that passed the command
    // line's limit also passes the one in accepts().
    return entry.kind != Kind::Count
        || (entry.commandLineMaximum > 0 && entry.commandLineMaximum <= entry.maximum);
}));

} // namespace

bool SteeringOption::accepts(const QJsonValue &value) const
{
    switch (kind) {
    case Kind::Count: {
        const std::optional<int> number = integerOf(value);
        return number && *number >= 0 && *number <= maximum;
    }
    case Kind::Flag:
        return value.isBool();
    case Kind::Text:
        return value.isString();
    case Kind::Paths:
        // An empty array is accepted, which is how a path list is cleared. A single item that is
        // not a string refuses the whole list.
        if (!value.isArray())
            return false;
        for (const QJsonValue &item : value.toArray()) {
            if (!item.isString())
                return false;
        }
        return true;
    case Kind::Shape:
        // The type is tested first because toString() gives an empty string for any other type. A
        // Shape entry must have shapeNames set, which addSteeringOptions() enforces.
        return value.isString() && shapeNames().contains(value.toString());
    }
    return false;
}

bool SteeringOption::set(PracticeSteering &steering, const QJsonValue &value) const
{
    // A refused value leaves the steering as it was. The writers do not check for themselves:
    // given a wrong type, they would store 0, false or an empty text.
    if (!accepts(value))
        return false;
    field.write(steering, value);
    return true;
}

std::span<const SteeringOption> steeringOptions()
{
    return table;
}

const SteeringOption *steeringOption(QStringView key)
{
    // Matches the JSON key, not the option name: delay_ms is found, delay-ms gives null. The
    // pointer leads into the constant table and stays valid for the whole run.
    for (const SteeringOption &entry : table) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

QJsonObject steeringJson(const PracticeSteering &steering)
{
    QJsonObject description;
    // The keys are the ones changedSteering() takes. QJsonObject orders them by name, not by their
    // place in the table.
    for (const SteeringOption &entry : table)
        description.insert(entry.key, entry.field.read(steering));
    return description;
}

Checked<PracticeSteering> changedSteering(const PracticeSteering &steering, const QJsonObject &body)
{
    // Changes go into a copy, so a body applies as a whole or not at all: with a valid delay_ms
    // and an unknown login_shape, the refusal is returned and the new delay is dropped along with
    // next.
    PracticeSteering next = steering;
    for (auto it = body.constBegin(); it != body.constEnd(); ++it) {
        const SteeringOption *entry = steeringOption(it.key());
        if (!entry)
            return Envelope::refused(u"未知的设置项："_s + it.key());
        // Covers a wrong type, a count out of range and an unknown shape name alike.
        if (!entry->set(next, it.value()))
            return Envelope::refused(u"设置项类型错误："_s + it.key());
    }
    return next;
}

void addSteeringOptions(QCommandLineParser &parser)
{
    const PracticeSteering defaults;
    for (const SteeringOption &entry : table) {
        // qFatal() ends the program, so an entry whose kind and names disagree is caught at
        // registration, before accepts() or an error message calls shapeNames.
        if ((entry.kind == Kind::Shape) != (entry.shapeNames != nullptr))
            qFatal("steering option %s: a shape, and only a shape, has names",
                   qPrintable(entry.key.toString()));
        // An option's value when it is not given: the steering's default, as text.
        QString fallback;
        // A count goes through toInt() and number(), because toString() on a numeric JSON value
        // gives an empty string.
        if (entry.kind == Kind::Count)
            fallback = QString::number(entry.field.read(defaults).toInt());
        else if (entry.kind == Kind::Text || entry.kind == Kind::Shape)
            fallback = entry.field.read(defaults).toString();
        parser.addOption(QCommandLineOption(entry.option.toString(), entry.help.toString(),
                                            entry.valueName.toString(), fallback));
    }
}

std::optional<PracticeSteering> steeringFromCommandLine(const QCommandLineParser &parser,
                                                        QString *error)
{
    PracticeSteering steering;
    for (const SteeringOption &entry : table) {
        const QString name = entry.option.toString();
        // isSet() is false for an option that has only its default text, so a field whose option
        // was not given keeps PracticeSteering's own value.
        if (!parser.isSet(name))
            continue;
        QJsonValue value;
        switch (entry.kind) {
        case Kind::Count: {
            const auto number = commandLineNumber(parser, name, 0, entry.commandLineMaximum, error);
            if (!number)
                return std::nullopt;
            value = double(*number);
            break;
        }
        case Kind::Flag:
            value = true;
            break;
        case Kind::Text:
        case Kind::Shape:
            // value() gives the last one when an option is repeated, while the path lists below
            // gather them all: --fail-path /a --fail-path /b yields both.
            value = parser.value(name);
            break;
        case Kind::Paths:
            value = QJsonArray::fromStringList(parser.values(name));
            break;
        }
        if (!entry.set(steering, value)) {
            // Only a shape can be refused here: every other kind's command-line value fits.
            *error = u"--"_s + name + u" must be one of "_s + entry.shapeNames().join(u", "_s);
            return std::nullopt;
        }
    }
    return steering;
}

std::optional<long long> commandLineNumber(const QCommandLineParser &parser, const QString &name,
                                           long long low, long long high, QString *error)
{
    bool isNumber = false;
    // toLongLong() clears isNumber for 12.5, 10x, an empty text or a number too large for it, so
    // these fail like a number out of range. Both limits are inclusive: with 0 to 600000, 600000
    // passes and -1 is refused.
    const long long value = parser.value(name).toLongLong(&isNumber);
    if (!isNumber || value < low || value > high) {
        *error = u"--"_s + name + u" must be a whole number from "_s + QString::number(low)
            + u" to "_s + QString::number(high);
        return std::nullopt;
    }
    return value;
}
