#include "test_util.h"

#include <QDir>

QString artifactPath(const QString &fileName)
{
    QString dir = qEnvironmentVariable("CORVASSE_ARTIFACTS_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(CORVASSE_BINARY_DIR "/artifacts");
    QDir().mkpath(dir);
    return dir + u'/' + fileName;
}
