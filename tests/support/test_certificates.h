// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

// A throwaway certificate authority and a server certificate it signed, valid for 127.0.0.1 and
// localhost, made with the openssl tool in `dir`: ca.pem, server.pem and server.key. False when
// openssl failed.
bool makeTestCertificates(const QString &dir);
