/*
 * Builds an iCalendar text. The constructor writes the calendar's opening lines, each addEvent
 * appends one VEVENT, and finish returns everything with the closing line. Each line is folded as
 * it is added, and every event shares the DTSTAMP taken once from the constructor's stamp.
 */
#include "viewing/ICalendarWriter.h"

#include "viewing/ContentLines.h"

namespace BackupExport {

// The moment is converted to UTC first, so the Z that the format appends is true whatever zone the
// moment was given in.
QByteArray icalUtc(const QDateTime& moment) {
    return moment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

ICalendarWriter::ICalendarWriter(const QDateTime& stamp) : m_stamp(icalUtc(stamp)) {
    addLine("BEGIN:VCALENDAR");
    addLine("VERSION:2.0");
    addLine("PRODID:-//Quorvane//BlackBerry backup export//EN");
    addLine("CALSCALE:GREGORIAN");
}

void ICalendarWriter::addLine(const QByteArray& line) {
    m_text += foldContentLine(line);
}

void ICalendarWriter::addEvent(const CalendarEvent& event) {
    // Writes a text property only when its value is non-empty, escaped as a vCard value and
    // encoded as UTF-8.
    const auto text = [this](const char* name, const QString& value) {
        if (!value.isEmpty())
            addLine(QByteArray(name) + ':' + escapeVCardValue(value).toUtf8());
    };
    addLine("BEGIN:VEVENT");
    text("UID", event.uid);
    addLine("DTSTAMP:" + m_stamp);
    if (event.allDay && event.start.isValid()) {
        // The end date of an all-day event is the first day after it.
        const QDate first = event.start.date();
        QDate after = event.end.isValid() ? event.end.date() : QDate();
        // Example: an all-day event on the 5th with no end, or with an end on the 5th or before,
        // gets DTEND on the 6th.
        if (!after.isValid() || after <= first)
            after = first.addDays(1);
        addLine("DTSTART;VALUE=DATE:" + first.toString(QStringLiteral("yyyyMMdd")).toLatin1());
        addLine("DTEND;VALUE=DATE:" + after.toString(QStringLiteral("yyyyMMdd")).toLatin1());
    } else {
        if (event.start.isValid())
            addLine("DTSTART:" + icalUtc(event.start));
        // An end before the start is no interval an importer accepts; the start alone says when.
        if (event.end.isValid() && (!event.start.isValid() || event.end >= event.start))
            addLine("DTEND:" + icalUtc(event.end));
    }
    text("SUMMARY", event.summary);
    text("DESCRIPTION", event.description);
    text("LOCATION", event.location);
    addLine("END:VEVENT");
}

// Appends the closing line to a copy, so a second call returns the same text.
QByteArray ICalendarWriter::finish() const {
    return m_text + foldContentLine("END:VCALENDAR");
}

} // namespace BackupExport
