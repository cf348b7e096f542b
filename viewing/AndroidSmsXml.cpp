/*
 * Turns a list of text messages into a single XML document with one sms element per message, in
 * list order, and the message count on the root. Address, body, readable date and contact name
 * pass through xmlCharacters first, because characters XML 1.0 forbids would make the file
 * unreadable to a parser. Date and type are written as decimal numbers. Fields with no source
 * value get fixed strings.
 */
#include "viewing/AndroidSmsXml.h"

#include <QXmlStreamWriter>

namespace BackupExport {

// Replaces each character XML 1.0 cannot hold with U+FFFD: controls below 0x20 other than tab,
// line feed and carriage return, unpaired surrogates, and U+FFFE and U+FFFF. The length never
// changes. For example, "a" U+0001 "b" becomes "a" U+FFFD "b", and a high surrogate at the very
// end is replaced.
QString xmlCharacters(const QString& text) {
    QString clean = text;
    for (int i = 0; i < clean.size(); ++i) {
        const ushort u = clean.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate()) {
            ++i; // a whole pair is one character outside the basic plane
            continue;
        }
        const bool control = u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D;
        if (control || QChar::isSurrogate(u) || u == 0xFFFE || u == 0xFFFF)
            clean[i] = QChar(QChar::ReplacementCharacter);
    }
    return clean;
}

QByteArray androidSmsXml(const QList<AndroidSms>& messages) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    // The second argument marks the document standalone in its XML declaration.
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("smses"));
    xml.writeAttribute(QStringLiteral("count"), QString::number(messages.size()));
    const QString null = QStringLiteral("null");
    for (const AndroidSms& sms : messages) {
        xml.writeEmptyElement(QStringLiteral("sms"));
        xml.writeAttribute(QStringLiteral("protocol"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("address"), xmlCharacters(sms.address));
        xml.writeAttribute(QStringLiteral("date"), QString::number(sms.date));
        xml.writeAttribute(QStringLiteral("type"), QString::number(sms.type));
        xml.writeAttribute(QStringLiteral("subject"), null);
        xml.writeAttribute(QStringLiteral("body"), xmlCharacters(sms.body));
        xml.writeAttribute(QStringLiteral("toa"), null);
        xml.writeAttribute(QStringLiteral("sc_toa"), null);
        xml.writeAttribute(QStringLiteral("service_center"), null);
        xml.writeAttribute(QStringLiteral("read"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("status"), QStringLiteral("-1"));
        xml.writeAttribute(QStringLiteral("locked"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("readable_date"), xmlCharacters(sms.readableDate));
        // An empty contact name is written as "(Unknown)" rather than as an empty attribute.
        xml.writeAttribute(QStringLiteral("contact_name"), sms.contactName.isEmpty()
                                                               ? QStringLiteral("(Unknown)")
                                                               : xmlCharacters(sms.contactName));
    }
    xml.writeEndElement();
    // Closes the document after the smses element has been ended.
    xml.writeEndDocument();
    return bytes;
}

} // namespace BackupExport
