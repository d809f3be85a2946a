#pragma once

#include <QJsonValue>
#include <QString>

// A JSON value as plain text: texts as they are, integers in decimal, other numbers in their
// shortest form, true/false, arrays and objects as compact JSON, and "null" for null or absent.
QString jsonText(const QJsonValue &value);
