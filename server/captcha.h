// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

// Captcha pictures for the teacher's sign-in: a few letters and digits from an alphabet without
// look-alikes (no 0/O, 1/I/L), drawn tilted over noise lines and dots.
namespace captcha {

constexpr int width = 120;
constexpr int height = 40;

QString randomText();

// PNG bytes of `text` drawn as a captcha; empty when no drawing is possible (the process has
// no QGuiApplication, which text rendering needs).
QByteArray drawPng(const QString &text);

} // namespace captcha
