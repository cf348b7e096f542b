// Valid files of the formats the engine carves, made in code for the tests and the benchmark:
// pictures through Qt's image writers, the rest written by hand from each format's layout.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class SampleFiles {
  public:
    // Every extension make() knows that carving produces (make() also knows "amr").
    static QStringList extensions();
    // A file of the format named by extension, of roughly approxBytes, varied by seed; empty for
    // an unknown extension.
    static QByteArray make(const QString& extension, int approxBytes, quint32 seed);
    static quint32 crc32(const QByteArray& bytes);
};
