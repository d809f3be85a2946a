// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QByteArray>
#include <QString>

// The picture's bytes of a captcha text such as "data:image/png;base64,iVBOR…": the Base64 after
// its last ",", decoded strictly. Empty when that is not Base64.
QByteArray base64ToImage(const QString &text);
