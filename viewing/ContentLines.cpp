#include "viewing/ContentLines.h"

namespace BackupExport {

namespace {

constexpr int kMaxLineOctets = 75;

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

QString escapeVCardValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size() + 8);
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == '\\' || c == ',' || c == ';') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\r') {
            // CR LF is one line break.
            if (i + 1 < value.size() && value.at(i + 1) == '\n')
                ++i;
            escaped += "\\n";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray foldContentLine(const QByteArray& line) {
    QByteArray folded;
    folded.reserve(line.size() + line.size() / 70 * 3 + 2);
    int start = 0;
    int room = kMaxLineOctets;
    while (line.size() - start > room) {
        int end = start + room;
        // Back up to the first byte of a UTF-8 sequence, so that no character is split across lines.
        while (end > start + 1 && isContinuationByte(line.at(end)))
            --end;
        folded += line.mid(start, end - start);
        folded += "\r\n ";
        start = end;
        room = kMaxLineOctets - 1;
    }
    folded += line.mid(start);
    folded += "\r\n";
    return folded;
}

} // namespace BackupExport
