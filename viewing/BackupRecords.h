// The record lists of one or more backup readings, as the views and the export read them.
// Lists of node pointers; whoever fills them owns the nodes (the window, or a BackupCollector).
#pragma once

#include <QList>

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

struct BackupRecords {
    QList<PRBlackBerryCallNode*> callLogList;
    QList<PRBlackBerryContactNode*> contactList;
    QList<PRBlackBerrySMSMessageNode*> smsList;
    QList<PRBlackBerryMMSMessageNode*> mmsList;
    QList<PRBlackBerryNoteNode*> noteList;
    QList<PRBlackBerryCalenderNode*> calendarList;
    QList<PRBlackBerryContentNode*> contentList;
    // E-mail, PIN and saved e-mail messages in one list; tasks; browser bookmarks.
    QList<PRBlackBerryMailNode*> mailList = {};
    QList<PRBlackBerryTaskNode*> taskList = {};
    QList<PRBlackBerryBookmarkNode*> bookmarkList = {};
};
