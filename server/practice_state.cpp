// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "practice_state.h"

#include <QStringView>
#include <cstddef>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Ties the shape enums to their names and implements the state that the endpoints share. Each enum
// has one table of rows, and nameIn(), shapeIn() and namesIn() search or list it, so both
// directions of the translation stay in step. A new enum value needs a row here, or its name comes
// out empty and it cannot be chosen by name. The rest sets up PracticeState, builds the two
// loopback addresses from the bound ports and writes the log lines.
template<typename Shape> struct ShapeRow
{
    Shape shape;
    // A view of a string literal, which lives as long as the program; a view of a temporary string
    // would dangle.
    QStringView name;
};

// The order of the rows is the order in which captchaShapeNames() lists them.
constexpr ShapeRow<CaptchaShape> captchaShapes[] = {
    { CaptchaShape::Normal, u"normal" },   { CaptchaShape::EmptyId, u"empty_id" },
    { CaptchaShape::NullId, u"null_id" },  { CaptchaShape::NullData, u"null_data" },
    { CaptchaShape::Refused, u"refused" },
};

constexpr ShapeRow<LoginShape> loginShapes[] = {
    { LoginShape::Normal, u"normal" },
    { LoginShape::EmptyToken, u"empty_token" },
    { LoginShape::EmailNotInteger, u"email_not_integer" },
};

constexpr ShapeRow<QuestionShape> questionShapes[] = {
    { QuestionShape::Normal, u"normal" },
    { QuestionShape::OddTexts, u"odd_texts" },
    { QuestionShape::ShortCipher, u"short_cipher" },
    { QuestionShape::FirstThree, u"first_three" },
    { QuestionShape::SparseStudent, u"sparse_student" },
    { QuestionShape::NoStudent, u"no_student" },
};

constexpr ShapeRow<ExamShape> examShapes[] = {
    { ExamShape::Normal, u"normal" },
    { ExamShape::None, u"none" },
    { ExamShape::Empty, u"empty" },
    { ExamShape::NoStudents, u"no_students" },
};

// Taking the array by reference lets the compiler deduce N, so one template serves tables of
// different lengths.
template<typename Shape, std::size_t N>
QString nameIn(const ShapeRow<Shape> (&rows)[N], Shape shape)
{
    for (const ShapeRow<Shape> &row : rows) {
        if (row.shape == shape)
            return row.name.toString();
    }
    return {};
}

template<typename Shape, std::size_t N>
std::optional<Shape> shapeIn(const ShapeRow<Shape> (&rows)[N], const QString &name)
{
    for (const ShapeRow<Shape> &row : rows) {
        // An exact, case-sensitive match: "empty_id" is found, "Empty_Id" is not.
        if (row.name == name)
            return row.shape;
    }
    return std::nullopt;
}

template<typename Shape, std::size_t N> QStringList namesIn(const ShapeRow<Shape> (&rows)[N])
{
    QStringList names;
    for (const ShapeRow<Shape> &row : rows)
        names.append(row.name.toString());
    return names;
}

// Before listening the port is still 0, and the address then ends in ":0".
QUrl loopbackUrl(const QString &scheme, quint16 port)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(port);
    return url;
}

} // namespace

QString shapeName(CaptchaShape shape)
{
    return nameIn(captchaShapes, shape);
}

QString shapeName(LoginShape shape)
{
    return nameIn(loginShapes, shape);
}

QString shapeName(QuestionShape shape)
{
    return nameIn(questionShapes, shape);
}

// The lookups by name carry the enum in their own names, since C++ cannot overload on the return
// type alone, as shapeName() does on its argument.
std::optional<QuestionShape> questionShapeNamed(const QString &name)
{
    return shapeIn(questionShapes, name);
}

QString shapeName(ExamShape shape)
{
    return nameIn(examShapes, shape);
}

std::optional<ExamShape> examShapeNamed(const QString &name)
{
    return shapeIn(examShapes, name);
}

std::optional<CaptchaShape> captchaShapeNamed(const QString &name)
{
    return shapeIn(captchaShapes, name);
}

std::optional<LoginShape> loginShapeNamed(const QString &name)
{
    return shapeIn(loginShapes, name);
}

QStringList captchaShapeNames()
{
    return namesIn(captchaShapes);
}

QStringList loginShapeNames()
{
    return namesIn(loginShapes);
}

QStringList questionShapeNames()
{
    return namesIn(questionShapes);
}

QStringList examShapeNames()
{
    return namesIn(examShapes);
}

// Members are initialised in the order the struct declares them, so options is complete when
// steering and the session lifetimes are read from it. They must not be read from startOptions,
// which has been moved from. steering is a copy: tests change it while the const options keep the
// starting values.
PracticeState::PracticeState(PracticeServerOptions startOptions)
    : options(std::move(startOptions)),
      steering(options.steering),
      sessions(options.tokenTtl, options.captchaTtl)
{ }

QUrl PracticeState::baseUrl() const
{
    return loopbackUrl(usesTls() ? u"https"_s : u"http"_s, port);
}

QUrl PracticeState::dialogueUrl() const
{
    return loopbackUrl(usesTls() ? u"wss"_s : u"ws"_s, wsPort);
}

void PracticeState::log(const QString &what, const QString &outcome) const
{
    // Leaves before the line is put together, so a quiet server does not pay for the text.
    if (!options.logRequests)
        return;
    const QString line = u"practice-server: "_s + what + u" -> "_s + outcome + u'\n';
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}
