// The line syntax that vCard 3.0 (RFC 2426 on RFC 2425) and iCalendar (RFC 5545) share: text values with
// backslash, comma, semicolon and line breaks escaped, and content lines folded so that no line is longer
// than 75 octets without its CRLF.
#pragma once

#include <QByteArray>
#include <QString>

namespace BackupExport {

// A text value with "\" "," ";" escaped by a backslash and every line break (CR LF, CR or LF) as "\n".
QString escapeVCardValue(const QString& value);

// One content line (without its CRLF) in UTF-8, folded: after every 75 octets (74 on a continuation line,
// which starts with one blank) a CRLF and a blank are put in, never inside a UTF-8 sequence. Ends with CRLF.
QByteArray foldContentLine(const QByteArray& line);

} // namespace BackupExport
