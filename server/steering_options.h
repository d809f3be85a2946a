// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "request_checks.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <span>

class QCommandLineParser;
struct PracticeSteering;

// One steering option, as the practice-server command line (`--delay-ms 300`) and the body of
// POST /__control/faults (`{"delay_ms": 300}`) both take it, and as test control describes the
// steering in force. steeringOptions() holds them all, and both ways of setting an option go
// through its entry.
struct SteeringOption
{
    enum class Kind {
        Count, // a whole number from 0 to `maximum`
        Flag, // on the command line given or not; in JSON true or false
        Text,
        Paths, // a repeatable option; in JSON an array of texts
        Shape, // one of shapeNames(), as text
    };

    // The option's field of the steering, read as JSON and written from a JSON value that
    // accepts() takes.
    struct Field
    {
        Kind kind; // the kind of option the field's type makes it
        QJsonValue (*read)(const PracticeSteering &steering);
        void (*write)(PracticeSteering &steering, const QJsonValue &value);
    };

    QStringView key; // in JSON: "delay_ms"
    QStringView option; // on the command line, without the dashes: "delay-ms"
    Kind kind;
    QStringView valueName = {}; // the value's name in --help ("N", "PATH"); none for a flag
    QStringView help;
    Field field;
    int maximum = 0; // Count
    // Count: the most the command line takes. Test control takes up to `maximum`; a value typed
    // by hand is held to what makes sense (a delay of minutes, not of weeks).
    int commandLineMaximum = 0;
    QStringList (*shapeNames)() = nullptr; // Shape

    // Whether `value` is a value of this option's kind within its bounds.
    bool accepts(const QJsonValue &value) const;
    // Sets the option's field; false, changing nothing, for a value accepts() refuses.
    bool set(PracticeSteering &steering, const QJsonValue &value) const;
};

std::span<const SteeringOption> steeringOptions();
// The option with the JSON key `key`; null when there is none.
const SteeringOption *steeringOption(QStringView key);

// Every steering option by its JSON key, with its value in `steering`.
QJsonObject steeringJson(const PracticeSteering &steering);

// `steering` with the options a POST /__control/faults body names; refused as a whole for an
// unknown member ("未知的设置项：KEY") or one of the wrong type or out of bounds
// ("设置项类型错误：KEY").
Checked<PracticeSteering> changedSteering(const PracticeSteering &steering,
                                          const QJsonObject &body);

// One command-line option per steering option, named as its entry says.
void addSteeringOptions(QCommandLineParser &parser);
// The steering the command line asks for, the defaults for the options it leaves out; nothing,
// with *error, for a value an option does not take.
std::optional<PracticeSteering> steeringFromCommandLine(const QCommandLineParser &parser,
                                                        QString *error);

// The whole number the command-line option `name` holds, from `low` to `high`; nothing, with
// *error, otherwise.
std::optional<long long> commandLineNumber(const QCommandLineParser &parser, const QString &name,
                                           long long low, long long high, QString *error);
