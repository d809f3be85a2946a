// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// A JSON value as plain text: texts as they are, integers in decimal, other numbers in their
// shortest form, true/false, arrays and objects as compact JSON, and "null" for null or absent.
QString jsonText(const QJsonValue &value);
// jsonText's text in UTF-8, written as such (for a long list printed to the console).
QByteArray jsonUtf8(const QJsonValue &value);

// The integer a JSON number stands for exactly: one without a fractional part that fits a qint64.
// Nothing for any other number (1.5, 1e300) and for values that are not numbers.
std::optional<qint64> exactInteger(const QJsonValue &value);

// Any JSON value written on its own (`12`, `"text"`, `[1]`, `{"a":1}`), or nothing when `text` is
// not exactly one JSON value.
std::optional<QJsonValue> parseJsonValue(const QByteArray &text);

// A JSON object that keeps its members in the order they were added and writes itself compactly,
// for messages whose peers expect a fixed key order (QJsonObject sorts its keys). Texts are
// escaped as QJsonDocument escapes them; nested objects keep their own order.
class OrderedJsonObject
{
public:
    OrderedJsonObject &add(const QString &key, const QJsonValue &value);
    OrderedJsonObject &add(const QString &key, const OrderedJsonObject &object);
    OrderedJsonObject &add(const QString &key, const QList<OrderedJsonObject> &objects);

    bool contains(const QString &key) const;
    // The compact JSON text, UTF-8.
    QByteArray toJson() const;

private:
    OrderedJsonObject &addWritten(const QString &key, QByteArray written);

    QList<std::pair<QString, QByteArray>> m_members; // each value already written
};
