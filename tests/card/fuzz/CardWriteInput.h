// The byte layout the card-writing fuzz target reads, shared with its seed writer: a run of found
// files, each with a hostile name and size and a few ways for the engine or the folder to get in
// the way.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

struct CardWriteFile {
    enum Flag : quint8 {
        FailOpen = 0x01,     // the engine cannot open the file
        FailReadHalf = 0x02, // reads past half the file fail
        Large = 0x04,        // the size counts in units of 16 bytes, so files cross the 512 KiB chunk
        Existing = 0x08,     // a file already lies at the confined path before the run
        ClaimsMore = 0x10,   // the engine says it read more than it was asked for
    };
    quint8 flags = 0;
    quint32 size = 0;
    QString path;
};

// Record: flags (1 byte), size (2 bytes, little-endian), path length (1 byte), path (UTF-8).
// At most kMaxCardWriteFiles records; a cut record ends the list.
constexpr int kMaxCardWriteFiles = 24;

inline QList<CardWriteFile> decodeCardWriteInput(const QByteArray& bytes) {
    QList<CardWriteFile> files;
    int at = 0;
    while (files.size() < kMaxCardWriteFiles && bytes.size() - at >= 4) {
        CardWriteFile file;
        file.flags = quint8(bytes[at]);
        file.size = quint8(bytes[at + 1]) | (quint32(quint8(bytes[at + 2])) << 8);
        if (file.flags & CardWriteFile::Large)
            file.size *= 16;
        const int length = quint8(bytes[at + 3]);
        at += 4;
        if (bytes.size() - at < length)
            break;
        file.path = QString::fromUtf8(bytes.constData() + at, length);
        at += length;
        files.append(file);
    }
    return files;
}

inline QByteArray encodeCardWriteInput(const QList<CardWriteFile>& files) {
    QByteArray bytes;
    for (const CardWriteFile& file : files) {
        const QByteArray path = file.path.toUtf8().left(255);
        const quint32 size = (file.flags & CardWriteFile::Large) ? file.size / 16 : file.size;
        bytes.append(char(file.flags));
        bytes.append(char(size & 0xff));
        bytes.append(char((size >> 8) & 0xff));
        bytes.append(char(path.size()));
        bytes.append(path);
    }
    return bytes;
}
