#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// A JSON value as plain text: texts as they are, integers in decimal, other numbers in their
// shortest form, true/false, arrays and objects as compact JSON, and "null" for null or absent.
QString jsonText(const QJsonValue &value);

// The integer a JSON number stands for exactly: one without a fractional part that fits a qint64.
// Nothing for any other number (1.5, 1e300) and for values that are not numbers.
std::optional<qint64> exactInteger(const QJsonValue &value);
