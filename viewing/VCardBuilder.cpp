/*
 * Builds one vCard's text in m_text. The constructor writes the BEGIN and VERSION lines, and each
 * add call appends one folded property line unless its value is empty. finish returns the card
 * with END appended without changing m_text, so it can be called more than once. Birthday and
 * image-type helpers prepare values for addRaw.
 */
#include "viewing/VCardBuilder.h"

#include "viewing/ContentLines.h"

#include <QDate>
#include <QRegularExpression>

namespace BackupExport {

VCardBuilder::VCardBuilder() : m_text("BEGIN:VCARD\r\nVERSION:3.0\r\n") {}

void VCardBuilder::addText(const QByteArray& name, const QString& value) {
    if (!value.isEmpty())
        m_text += foldContentLine(name + ':' + escapeVCardValue(value).toUtf8());
}

void VCardBuilder::addStructured(const QByteArray& name, const QStringList& parts, bool required) {
    QStringList escaped;
    // Stays true only while every raw part is empty; the escaped text is not what decides.
    bool empty = true;
    for (const QString& part : parts) {
        escaped << escapeVCardValue(part);
        empty = empty && part.isEmpty();
    }
    if (!empty || required)
        m_text += foldContentLine(name + ':' + escaped.join(';').toUtf8());
}

void VCardBuilder::addList(const QByteArray& name, const QStringList& items) {
    QStringList escaped;
    // Items that are only whitespace are dropped, and kept items are written trimmed.
    for (const QString& item : items)
        if (!item.trimmed().isEmpty())
            escaped << escapeVCardValue(item.trimmed());
    if (!escaped.isEmpty())
        m_text += foldContentLine(name + ':' + escaped.join(',').toUtf8());
}

void VCardBuilder::addRaw(const QByteArray& name, const QByteArray& value) {
    if (!value.isEmpty())
        m_text += foldContentLine(name + ':' + value);
}

QByteArray VCardBuilder::finish() const {
    return m_text + "END:VCARD\r\n";
}

QString birthdayDate(const QString& stored) {
    const QString text = stored.trimmed();
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    // Stays invalid when neither pattern matches, or when the parts are no real day, e.g.
    // "31/02/2011"; either way the result is empty. "4/5/2011" gives "2011-05-04".
    QDate date;
    if (const QRegularExpressionMatch m = dayFirst.match(text); m.hasMatch())
        date = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QByteArray imageType(const QByteArray& bytes) {
    if (bytes.startsWith("\xff\xd8\xff"))
        return "JPEG";
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "PNG";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "GIF";
    return QByteArray();
}

} // namespace BackupExport
