// Test receiver: keeps every node it is handed and writes each event into one line of a log, so a test
// can check both the nodes and the exact order of nodes, progress values and the end of the read.
#pragma once

#include "backup/BackupRecordReceiver.h"
#include "backup/PRBlackBerryBookmarkNode.h"
#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryMailNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"
#include "backup/PRBlackBerryTaskNode.h"

#include <QStringList>

#include <memory>
#include <vector>

// Keeps each node it is given in the vector for its kind and writes the kind's name to log. The
// progress, finished and fileUnreadable events only write to log, so log alone shows the order in
// which nodes and events arrived.
class RecordingReceiver : public Backup::BackupRecordReceiver {
  public:
    // Each node override passes the raw pointer to keep, which wraps it in a unique_ptr. The
    // receiver then owns the node and deletes it when the vector is destroyed, so a test must not
    // delete a node it reads back from here.
    void callLogNode(PRBlackBerryCallNode* n) override { keep(calls, n, "call"); }
    void contactNode(PRBlackBerryContactNode* n) override { keep(contacts, n, "contact"); }
    void smsNode(PRBlackBerrySMSMessageNode* n) override { keep(sms, n, "sms"); }
    void mmsNode(PRBlackBerryMMSMessageNode* n) override { keep(mms, n, "mms"); }
    void memoNode(PRBlackBerryNoteNode* n) override { keep(memos, n, "memo"); }
    void calendarNode(PRBlackBerryCalenderNode* n) override { keep(calendar, n, "calendar"); }
    void contentNode(PRBlackBerryContentNode* n) override { keep(content, n, "content"); }
    void mailNode(PRBlackBerryMailNode* n) override { keep(mail, n, "mail"); }
    void taskNode(PRBlackBerryTaskNode* n) override { keep(tasks, n, "task"); }
    void bookmarkNode(PRBlackBerryBookmarkNode* n) override { keep(bookmarks, n, "bookmark"); }
    // The value goes into the text, so progress(50) is logged as "progress 50".
    void progress(int value) override { log.append(QStringLiteral("progress %1").arg(value)); }
    void finished() override { log.append(QStringLiteral("finish")); }
    void fileUnreadable(const QString& path) override { log.append(QStringLiteral("unreadable ") + path); }

    // The fields are public so a test can read the kept nodes and the log straight after the read.
    std::vector<std::unique_ptr<PRBlackBerryCallNode>> calls;
    std::vector<std::unique_ptr<PRBlackBerryContactNode>> contacts;
    std::vector<std::unique_ptr<PRBlackBerrySMSMessageNode>> sms;
    std::vector<std::unique_ptr<PRBlackBerryMMSMessageNode>> mms;
    std::vector<std::unique_ptr<PRBlackBerryNoteNode>> memos;
    std::vector<std::unique_ptr<PRBlackBerryCalenderNode>> calendar;
    std::vector<std::unique_ptr<PRBlackBerryContentNode>> content;
    std::vector<std::unique_ptr<PRBlackBerryMailNode>> mail;
    std::vector<std::unique_ptr<PRBlackBerryTaskNode>> tasks;
    std::vector<std::unique_ptr<PRBlackBerryBookmarkNode>> bookmarks;
    // Holds one entry per callback in arrival order, for example "contact", "sms", "progress 50",
    // "finish".
    QStringList log;

  private:
    // Node is deduced from both the vector and the pointer, so a node of the wrong kind does not
    // compile.
    template <typename Node>
    void keep(std::vector<std::unique_ptr<Node>>& list, Node* node, const char* name) {
        // Building the unique_ptr in place takes ownership; a null pointer is stored as an empty
        // entry and still logged.
        list.emplace_back(node);
        log.append(QLatin1String(name));
    }
};
