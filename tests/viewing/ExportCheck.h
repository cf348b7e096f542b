// Runs export_check.py: the exported file read by a real reader of its format and compared with what the
// test expects. Gives the findings, empty when the file is right.
#pragma once

#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>

inline QString exportCheck(const QString& kind, const QString& file, const QJsonDocument& expected) {
    QTemporaryFile json;
    if (!json.open())
        return QStringLiteral("cannot write the expectation");
    json.write(expected.toJson());
    json.flush();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUORVANE_EXPORT_CHECK), kind, file, json.fileName()});
    if (!python.waitForFinished(120000))
        return QStringLiteral("export_check.py did not finish");
    const QString output = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("export_check.py failed") : output;
    return QString();
}
