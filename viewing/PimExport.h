// The export formats of mail, tasks and bookmarks: one RFC 5322 message file per mail, an iCalendar file of
// the tasks (VTODO), a Netscape bookmark file, and a CSV table of each. Plain functions over the record
// lists, shared by the window's save button, the command-line tool and the tests.
#pragma once

#include "viewing/BackupRecords.h"
#include "viewing/ExportTally.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace PimExport {

// "Wed, 04 May 2011 13:37:10 -0000": the handset keeps no time zone, which "-0000" says.
QString rfc5322Date(const QDateTime& when);
// The display text of an address list: its entries joined by ", ".
QString addressText(const QStringList& entries);
// The message as an RFC 5322 / MIME message in UTF-8 with CRLF line ends: addresses, subject and
// attachment names as RFC 2047 words where they are not plain ASCII, the body as text/plain (and the
// HTML part beside it as multipart/alternative), base64 where the text is not plain short-lined ASCII.
QByteArray emlText(const PRBlackBerryMailNode& mail);
// "<date> <subject>.eml" made safe as one file name: "2011-05-04 133710 Lunch.eml".
QString emlFileName(const PRBlackBerryMailNode& mail);
// The text of an HTML body: hidden parts and tags removed, line breaks for breaks and block ends, the
// common entities decoded.
QString htmlText(const QString& html);
// The message body for reading: the plain body, else the text of its HTML part.
QString readableBody(const PRBlackBerryMailNode& mail);

// RFC 4180 table: a header line, then one line per record; fields quoted when they need it.
QByteArray mailCsv(const QList<PRBlackBerryMailNode*>& list);
QByteArray taskCsv(const QList<PRBlackBerryTaskNode*>& list);
QByteArray bookmarkCsv(const QList<PRBlackBerryBookmarkNode*>& list);
// iCalendar 2.0 with one VTODO per task; stamp is the DTSTAMP of every entry (the export's time).
QByteArray taskIcs(const QList<PRBlackBerryTaskNode*>& list, const QDateTime& stamp);
// A Netscape bookmark file, which every browser imports.
QByteArray bookmarkHtml(const QList<PRBlackBerryBookmarkNode*>& list);

} // namespace PimExport
