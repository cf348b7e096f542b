// The byte layout the export fuzz target reads, shared with its seed writer: a run of decoded records
// with hostile names and sizes, and a few ways for the folder to get in the way.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

struct ExportWriteRecord {
    enum Flag : quint8 {
        Existing = 0x01,   // a file already lies where the record's file would go
        LinkInWay = 0x02,  // a link to a file outside lies where the record's file would go
        FolderLink = 0x04, // the record's category folder is a link to a folder outside
        SecondRun = 0x08,  // the whole export runs a second time into the same folder
        Large = 0x10,      // the size counts in units of 64 bytes
    };
    quint8 category = 0; // 0 content store, 1 contact, 2 SMS, 3 MMS, 4 memo, 5 calendar, 6 call
    quint8 flags = 0;
    quint32 size = 0; // bytes of the record's data, or of its second text
    QString name;     // the record's name field: file name, contact name, number, title, ...
};

// Record: category (1 byte, modulo 7), flags (1), size (2, little-endian), name length (1), name (UTF-8).
// At most kMaxExportRecords records; a cut record ends the list.
constexpr int kMaxExportRecords = 24;

inline QList<ExportWriteRecord> decodeExportWriteInput(const QByteArray& bytes) {
    QList<ExportWriteRecord> records;
    int at = 0;
    while (records.size() < kMaxExportRecords && bytes.size() - at >= 5) {
        ExportWriteRecord record;
        record.category = quint8(bytes[at]) % 7;
        record.flags = quint8(bytes[at + 1]);
        record.size = quint8(bytes[at + 2]) | (quint32(quint8(bytes[at + 3])) << 8);
        if (record.flags & ExportWriteRecord::Large)
            record.size *= 64;
        const int length = quint8(bytes[at + 4]);
        at += 5;
        if (bytes.size() - at < length)
            break;
        record.name = QString::fromUtf8(bytes.constData() + at, length);
        at += length;
        records.append(record);
    }
    return records;
}

inline QByteArray encodeExportWriteInput(const QList<ExportWriteRecord>& records) {
    QByteArray bytes;
    for (const ExportWriteRecord& record : records) {
        const QByteArray name = record.name.toUtf8().left(255);
        const quint32 size = (record.flags & ExportWriteRecord::Large) ? record.size / 64 : record.size;
        bytes.append(char(record.category));
        bytes.append(char(record.flags));
        bytes.append(char(size & 0xff));
        bytes.append(char((size >> 8) & 0xff));
        bytes.append(char(name.size()));
        bytes.append(name);
    }
    return bytes;
}
