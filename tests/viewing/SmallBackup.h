// A small backup of all seven databases for the window and command-line tests, and the export tree
// that reading and exporting it must give, byte for byte.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include "tools/demo/BackupFiles.h"

namespace SmallBackup {

QList<DatabaseRecords> databases();

// The contact names in record order, and their home numbers (what the pane must show).
QStringList contactNames();
// A time as the listings write it: local, to the minute, with the offset from UTC.
QByteArray listed(qint64 milliseconds);
QString homePhoneOf(const QString& name);
// Ann Lee's photo, as the record stores it.
QImage photo();

// Files under the export folder ("<chosen>/Quorvane"), by path relative to it.
QMap<QString, QByteArray> exportTree();

// Every file under folder with its bytes, by path relative to folder; the export time in an iCalendar
// file (DTSTAMP) reads "(export time)".
QMap<QString, QByteArray> treeOf(const QString& folder);

// Which files are missing, differ (with both texts) or are not expected; empty when the trees are equal.
QString treeDifference(const QMap<QString, QByteArray>& actual, const QMap<QString, QByteArray>& expected);

} // namespace SmallBackup
