// What a recovery run wrote and where every byte came from, for an examiner to check each output
// against the card: recovery-report.csv (one row per file, RFC 4180) and report.xml (DFXML file
// objects with their byte runs and SHA-256), written beside the recovered files.
#pragma once

#include "card/RecoveryInterfaces.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace quorvane::card {

struct RecoveryReportEntry {
    QString originalPath; // the path the engine reported: the file system's name or the carved name
    QString kind;         // "image", "video", "audio", "document" or "other"
    quint64 size = 0;     // the file's size on the card
    QString status;       // what the format checks say: "Verified", "Unverified" or "Damaged"
    QString outcome;      // "written", "partly written" or "not written"
    QString error;        // why not everything was written; empty when it was
    QDateTime modified;   // the file's times; invalid when unknown
    QDateTime created;
    QDateTime accessed;
    bool runsKnown = false;
    QVector<FoundFileRun> runs; // where the bytes came from, in file order
    quint64 bytesWritten = 0;
    QByteArray sha256;  // lower-case hex of the bytes written; empty when no file was kept
    QString outputPath; // relative to the report's folder; empty when no file was kept
};

class RecoveryReport {
  public:
    static constexpr const char* kCsvName = "recovery-report.csv";
    static constexpr const char* kXmlName = "report.xml";

    void add(const RecoveryReportEntry& entry) { m_entries.append(entry); }
    const QVector<RecoveryReportEntry>& entries() const { return m_entries; }
    void setSource(const QString& source) { m_source = source; }

    // UTF-8, CRLF line ends, a header row, fields quoted where they hold a comma, quote or line break.
    QByteArray csv() const;
    // A DFXML document: one fileobject per file written (bytes kept), with its byte runs and hash.
    QByteArray dfxml() const;

    // Writes both files into dir. An earlier report is never replaced: the pair gets the first
    // number free for both names ("recovery-report (2).csv" with "report (2).xml").
    bool write(const QString& dir, QString* csvPath = nullptr, QString* xmlPath = nullptr,
               QString* error = nullptr) const;

  private:
    QVector<RecoveryReportEntry> m_entries;
    QString m_source;
};

// The runs in file order, separated by "; ": "1048576+4096" for bytes read at that offset of the
// partition, "zeros+512", "record+300" and "unlocated+4096" for the others, each with its length.
QString ByteRunsText(const QVector<FoundFileRun>& runs);

} // namespace quorvane::card
