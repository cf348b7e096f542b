// Records built by a test or a fuzz target, owned: the nodes are freed with it.
#pragma once

#include "viewing/BackupRecords.h"

// Owns the nodes of records: each helper allocates a node, appends it to its list and returns it
// for the caller to fill. The destructor deletes every node in all seven lists, including nodes
// appended by hand, so such nodes must not be deleted elsewhere.
struct OwnedRecords {
    BackupRecords records;
    ~OwnedRecords() {
        qDeleteAll(records.callLogList);
        qDeleteAll(records.contactList);
        qDeleteAll(records.smsList);
        qDeleteAll(records.mmsList);
        qDeleteAll(records.noteList);
        qDeleteAll(records.calendarList);
        qDeleteAll(records.contentList);
    }
    PRBlackBerryContactNode* contact(const QString& name) {
        auto* node = new PRBlackBerryContactNode;
        node->name = name;
        records.contactList << node;
        return node;
    }
    PRBlackBerryContentNode* content(const QString& fileName, const QByteArray& data) {
        auto* node = new PRBlackBerryContentNode;
        node->fileName = fileName;
        node->data = data;
        // fileSize is taken from data, so the two always agree for nodes made here.
        node->fileSize = data.size();
        records.contentList << node;
        return node;
    }
    PRBlackBerryMMSMessageNode* mms(const QString& name, const QByteArray& data) {
        auto* node = new PRBlackBerryMMSMessageNode;
        node->contentDataName = name;
        node->contentData = data;
        records.mmsList << node;
        return node;
    }
};
