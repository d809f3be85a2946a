// SPDX-FileCopyrightText: 2026 The Corvasse developers
// SPDX-License-Identifier: Apache-2.0

#include "test_util.h"

#include "home/log_model.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

QString artifactPath(const QString &fileName)
{
    QString dir = qEnvironmentVariable("CORVASSE_ARTIFACTS_DIR");
    // An unset variable and an empty one both read as empty, so either falls back to the build
    // tree.
    if (dir.isEmpty())
        dir = QStringLiteral(CORVASSE_BINARY_DIR "/artifacts");
    QDir().mkpath(dir);
    return dir + u'/' + fileName;
}

QQuickItem *findItem(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickItem *findItem(QQuickWindow *window, const QString &objectName)
{
    return window ? findItem(window->contentItem(), objectName) : nullptr;
}

QColor colourAt(const QImage &shot, const QQuickWindow *window, QPointF point)
{
    // The width ratio serves both axes, so the shot must keep the window's proportions. In a shot
    // 2592 wide of a 1728-wide window, point (100, 40) reads pixel (150, 60).
    return shot.pixelColor((point * shot.width() / window->width()).toPoint());
}

QStringList loggedMessages(const LogModel &log)
{
    QStringList messages;
    // From the last row up, which puts the oldest first; an empty log starts at -1 and gives an
    // empty list.
    for (int row = log.rowCount() - 1; row >= 0; --row)
        messages << log.at(row).message;
    return messages;
}
