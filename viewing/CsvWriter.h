// A CSV file as RFC 4180 describes it, for spreadsheet programs: UTF-8 with a byte-order mark (without it
// common spreadsheet programs read the bytes in the local code page), a header row, CRLF after every row, and
// a field holding a comma, a double quote, CR or LF enclosed in double quotes with its quotes doubled.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace BackupExport {

class CsvWriter {
  public:
    explicit CsvWriter(const QStringList& header);
    void addRow(const QStringList& fields);
    const QByteArray& bytes() const { return m_bytes; }

    static QByteArray field(const QString& text);

  private:
    QByteArray m_bytes;
};

} // namespace BackupExport
