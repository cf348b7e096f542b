// One vCard 3.0 (RFC 2426) built property by property: text values escaped, structured values joined by
// ";", lines folded at 75 octets, CRLF line ends, and no property written with an empty value.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace BackupExport {

class VCardBuilder {
  public:
    VCardBuilder();

    // name with its parameters, e.g. "TEL;TYPE=CELL"; value is escaped. Left out when value is empty.
    void addText(const QByteArray& name, const QString& value);
    // A structured value (N, ADR, ORG): each part escaped, parts joined by ";". Left out when every part is
    // empty, unless required is set (N must be present even without a name).
    void addStructured(const QByteArray& name, const QStringList& parts, bool required = false);
    // A list value (CATEGORIES): each item trimmed and escaped, items joined by ","; empty items are left
    // out, and the property when no item is left.
    void addList(const QByteArray& name, const QStringList& items);
    // A value that is already in its final form (a date, Base64); left out when empty.
    void addRaw(const QByteArray& name, const QByteArray& value);

    // The whole card, ending with "END:VCARD" and CRLF.
    QByteArray finish() const;

  private:
    QByteArray m_text;
};

// The ISO date (YYYY-MM-DD) of a birthday as BlackBerry handsets store it: "DD/MM/YYYY" (day first), or
// already ISO ("YYYY-MM-DD"); empty when the text is no real date.
QString birthdayDate(const QString& stored);

// "JPEG", "PNG" or "GIF" by the bytes' signature; empty for anything else.
QByteArray imageType(const QByteArray& bytes);

} // namespace BackupExport
