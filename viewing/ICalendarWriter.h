// An iCalendar (RFC 5545) file of events: one VEVENT per entry with UID, DTSTAMP, DTSTART and DTEND in UTC
// (dates with VALUE=DATE for all-day events), SUMMARY, DESCRIPTION and LOCATION; texts escaped and lines
// folded at 75 octets, CRLF line ends.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace BackupExport {

struct CalendarEvent {
    QString uid;
    QDateTime start; // invalid: the entry has no start, DTSTART is left out
    QDateTime end;   // invalid: DTEND is left out
    bool allDay = false;
    QString summary;
    QString description;
    QString location;
};

class ICalendarWriter {
  public:
    // stamp: when the file is made (DTSTAMP of every event).
    explicit ICalendarWriter(const QDateTime& stamp);
    void addEvent(const CalendarEvent& event);
    QByteArray finish() const;

  private:
    void addLine(const QByteArray& line);
    QByteArray m_text;
    QByteArray m_stamp;
};

// "YYYYMMDDTHHMMSSZ" of a moment, in UTC.
QByteArray icalUtc(const QDateTime& moment);

} // namespace BackupExport
