/*
 * Builds the CSV text in memory: the byte-order mark and header first, then one comma-joined row
 * per addRow.
 */
#include "viewing/CsvWriter.h"

namespace BackupExport {

CsvWriter::CsvWriter(const QStringList& header) : m_bytes("\xef\xbb\xbf") {
    addRow(header);
}

QByteArray CsvWriter::field(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n'))
        return '"' + bytes.replace("\"", "\"\"") + '"';
    return bytes;
}

void CsvWriter::addRow(const QStringList& fields) {
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_bytes += ',';
        m_bytes += field(fields.at(i));
    }
    m_bytes += "\r\n";
}

} // namespace BackupExport
