/*
 * Turns mail, task and bookmark records into the bytes of export files: RFC 5322 messages with
 * MIME text parts, CSV tables, an iCalendar list of to-dos and a bookmark HTML page. Anonymous
 * helpers build the pieces: header values become plain text, quoted strings or encoded words,
 * bodies become 7bit or base64 parts, and calendar lines are folded as they are made. Each public
 * function returns a whole file or name, and none of them writes to disk.
 */
#include "viewing/PimExport.h"

#include "viewing/BackupExport.h"
#include "viewing/ContentLines.h"
#include "viewing/CsvWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace PimExport {

namespace {

// RFC 2047 asks for encoded words of at most 75 characters: 45 bytes make 60 characters of base64.
constexpr int kWordBytes = 45;
// RFC 5322 line limit, without its CRLF.
constexpr int kMaxLineLength = 998;
// RFC 5545 folds content lines longer than 75 octets.
constexpr int kIcsLineOctets = 75;

bool isPlainAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Encoded words of UTF-8 text, split on character boundaries and folded onto continuation lines.
QByteArray encodedWords(const QString& text) {
    QByteArray out;
    QByteArray chunk;
    // Closes the running chunk as one encoded word. Each word after the first starts on a
    // continuation line (CRLF and a blank), so every further word gets its own line.
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, so its four UTF-8 bytes never end up split
        // across two words. A high surrogate at the very end is taken alone.
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, n).toUtf8();
        // Example: 44 bytes in the chunk plus a 3-byte character make 47, which is over 45, so the
        // chunk is closed and the character starts the next word.
        if (chunk.size() + character.size() > kWordBytes)
            flush();
        chunk += character;
        i += n - 1;
    }
    flush();
    return out;
}

// An unstructured header value (Subject and our own headers): as it stands when plain ASCII.
QByteArray headerText(const QString& text) {
    // Example: a plain ASCII subject of 978 characters stays as it is. At 979 characters, or with
    // any non-ASCII or control character, it becomes encoded words.
    if (isPlainAscii(text) && text.size() <= kMaxLineLength - 20)
        return text.toLatin1();
    return encodedWords(text);
}

// A display name as an atom sequence, a quoted string or encoded words, whichever it needs.
QByteArray displayName(const QString& name) {
    if (!isPlainAscii(name))
        return encodedWords(name);
    // These are RFC 5322's specials. Outside a quoted string, any one of them would end or split
    // the phrase, so a single occurrence makes the whole name quoted.
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool needsQuotes = false;
    for (const QChar c : name)
        needsQuotes = needsQuotes || specials.contains(c);
    if (!needsQuotes)
        return name.toLatin1();
    QString quoted = name;
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again.
    quoted.replace('\\', QLatin1String("\\\\")).replace('"', QLatin1String("\\\""));
    return '"' + quoted.toLatin1() + '"';
}

// One "Name <address>" entry of a node as a header mailbox.
QByteArray mailbox(const QString& entry) {
    // The last " <" is taken, so a name that itself holds " <" keeps it. Example: for "Team <x>",
    // open is 4, the name is "Team", and the address runs from index 6 up to, but not including,
    // the final ">".
    const int open = entry.lastIndexOf(QLatin1String(" <"));
    if (open < 0 || !entry.endsWith('>'))
        return entry.contains('@') || isPlainAscii(entry) ? entry.toUtf8() : encodedWords(entry);
    const QString name = entry.left(open);
    const QString address = entry.mid(open + 2, entry.size() - open - 3);
    return displayName(name) + " <" + address.toUtf8() + '>';
}

QByteArray addressHeader(const char* name, const QStringList& entries) {
    if (entries.isEmpty())
        return QByteArray();
    QByteArray line = QByteArray(name) + ": ";
    for (int i = 0; i < entries.size(); ++i)
        line += (i ? ",\r\n " : "") + mailbox(entries.at(i));
    return line + "\r\n";
}

// Text with every line break as CRLF, as a text/* MIME body wants it.
QString crlfLines(const QString& text) {
    QString out = text;
    // Order matters: CRLF pairs become LF first, so the lone-CR step cannot turn them into two
    // breaks. Example: a\r\nb\rc\n becomes a, b and c, each ended by CRLF.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
    return out.replace('\n', QLatin1String("\r\n"));
}

// A text part: 7bit when every line is short plain ASCII, else base64 in lines of 76.
QByteArray textPart(const char* subtype, const QString& text) {
    const QString body = crlfLines(text);
    bool sevenBit = true;
    // Lines are judged after the CRLF conversion. A single tab or non-ASCII character anywhere, or
    // any line over 998 characters, switches the whole part to base64.
    for (const QString& line : body.split(QLatin1String("\r\n")))
        sevenBit = sevenBit && line.size() <= kMaxLineLength && (line.isEmpty() || isPlainAscii(line));
    QByteArray part = QByteArray("Content-Type: text/") + subtype + "; charset=UTF-8\r\n";
    if (sevenBit)
        return part + "Content-Transfer-Encoding: 7bit\r\n\r\n" + body.toLatin1() + "\r\n";
    part += "Content-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray encoded = body.toUtf8().toBase64();
    for (int i = 0; i < encoded.size(); i += 76)
        part += encoded.mid(i, 76) + "\r\n";
    return part;
}

// RFC 4180 lines without a byte-order mark, with the quoting every export table uses.
QByteArray csvTable(const QStringList& header, const QVector<QStringList>& rows) {
    QByteArray out;
    const auto line = [&out](const QStringList& fields) {
        for (int i = 0; i < fields.size(); ++i)
            out += (i > 0 ? "," : "") + BackupExport::CsvWriter::field(fields.at(i));
        out += "\r\n";
    };
    line(header);
    for (const QStringList& row : rows)
        line(row);
    return out;
}

// A content line folded after every 75 octets, never inside a UTF-8 sequence.
QByteArray icsLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    int width = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const bool continuation = (uchar(bytes.at(i)) & 0xC0) == 0x80;
        // A break goes only before a byte that starts a character, never before a UTF-8
        // continuation byte. After a break the width restarts at 1, because the leading blank is
        // counted.
        if (!continuation && width >= kIcsLineOctets - 1) {
            out += "\r\n ";
            width = 1;
        }
        out += bytes.at(i);
        ++width;
    }
    return out + "\r\n";
}

QString icsTime(const QDateTime& when) {
    return when.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

const char* icsStatus(const QString& status) {
    if (status == QLatin1String("In Progress"))
        return "IN-PROCESS";
    if (status == QLatin1String("Completed"))
        return "COMPLETED";
    return "NEEDS-ACTION";
}

int icsPriority(const QString& priority) {
    if (priority == QLatin1String("High"))
        return 1;
    if (priority == QLatin1String("Low"))
        return 9;
    // A value of 0 means no priority, and the caller then leaves PRIORITY out. Any other non-empty
    // text gets the middle value 5.
    return priority.isEmpty() ? 0 : 5;
}

} // namespace

QString rfc5322Date(const QDateTime& when) {
    // The C locale keeps day and month names in English whatever the system language. The suffix
    // -0000 marks the time as having no known zone, since the time is written as kept and not
    // converted.
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QLatin1String(" -0000");
}

QString addressText(const QStringList& entries) {
    return entries.join(QLatin1String(", "));
}

QString htmlText(const QString& html) {
    // QTextDocument would do this, but it needs a GUI application, which the command-line tool has not.
    static const QRegularExpression hidden(QStringLiteral("<(script|style|head)\\b.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression breaks(QStringLiteral("<(br|/p|/div|/tr|/li|/h[1-6])\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blankLines(QStringLiteral("\n{3,}"));
    QString text = html;
    // Script, style and head elements are removed with their content before any other tag, so
    // their text never reaches the result.
    text.remove(hidden);
    // Line breaks in the source, with the blanks around them, become one space before the tag
    // breaks are added, so only the markup decides where lines end.
    text.replace(QRegularExpression(QStringLiteral("\\s*\\n\\s*")), QStringLiteral(" "));
    text.replace(breaks, QStringLiteral("\n"));
    text.remove(tags);
    // &amp; is decoded last, so that &amp;lt; ends as the text &lt; and not as <.
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(blankLines, QStringLiteral("\n\n"));
    return text.trimmed();
}

QString readableBody(const PRBlackBerryMailNode& mail) {
    // The plain body wins when present. HTML is converted only when it is the sole body, and when
    // both are empty the result is an empty text.
    if (!mail.body.isEmpty() || mail.htmlBody.isEmpty())
        return mail.body;
    return htmlText(mail.htmlBody);
}

QByteArray emlText(const PRBlackBerryMailNode& mail) {
    QByteArray out;
    // The sent time is preferred and the received time is used when sent is invalid; with neither,
    // the message gets no Date header.
    const QDateTime date = mail.sent.isValid() ? mail.sent : mail.received;
    if (date.isValid())
        out += "Date: " + rfc5322Date(date).toLatin1() + "\r\n";
    out += addressHeader("From", mail.from);
    out += addressHeader("Sender", mail.sender);
    out += addressHeader("Reply-To", mail.replyTo);
    out += addressHeader("To", mail.to);
    out += addressHeader("Cc", mail.cc);
    out += addressHeader("Bcc", mail.bcc);
    out += "Subject: " + headerText(mail.subject) + "\r\n";
    if (!mail.kind.isEmpty())
        out += "X-BlackBerry-Message-Kind: " + headerText(mail.kind) + "\r\n";
    if (!mail.attachments.isEmpty())
        out += "X-BlackBerry-Attachments: " + headerText(mail.attachments.join(QLatin1String(", "))) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    // A message takes one of three shapes: a single plain part, a single HTML part, or
    // multipart/alternative with plain first and HTML second. Only an empty HTML body gives the
    // plain-only shape, even when the plain body is empty too.
    if (mail.htmlBody.isEmpty())
        return out + textPart("plain", mail.body);
    if (mail.body.isEmpty())
        return out + textPart("html", mail.htmlBody);
    // The boundary is made from the parts, so it cannot occur inside them by chance.
    const QByteArray plain = textPart("plain", mail.body);
    const QByteArray html = textPart("html", mail.htmlBody);
    const QByteArray boundary =
        "=_" + QCryptographicHash::hash(plain + html, QCryptographicHash::Sha1).toHex() + "_=";
    out += "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + plain + "--" + boundary + "\r\n" + html + "--" + boundary + "--\r\n";
    return out;
}

QString emlFileName(const PRBlackBerryMailNode& mail) {
    const QDateTime date = mail.sent.isValid() ? mail.sent : mail.received;
    const QString stamp =
        date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd HHmmss")) : QStringLiteral("undated");
    const QString subject = mail.subject.trimmed().isEmpty() ? QStringLiteral("(no subject)") : mail.subject;
    // The extension is added after the name is made safe, so a long subject cannot cut it off.
    return BackupExport::safeFileName(stamp + ' ' + subject) + QLatin1String(".eml");
}

QByteArray mailCsv(const QList<PRBlackBerryMailNode*>& list) {
    QVector<QStringList> rows;
    for (const PRBlackBerryMailNode* m : list)
        rows.append({m->kind, m->dateText, addressText(m->from), addressText(m->to), addressText(m->cc),
                     m->subject, readableBody(*m), m->attachments.join(QLatin1String(", "))});
    return csvTable({"Kind", "Date", "From", "To", "Cc", "Subject", "Body", "Attachments"}, rows);
}

QByteArray taskCsv(const QList<PRBlackBerryTaskNode*>& list) {
    QVector<QStringList> rows;
    for (const PRBlackBerryTaskNode* t : list)
        rows.append({t->title, t->dueText, t->status, t->priority, t->categories, t->notes});
    return csvTable({"Title", "Due", "Status", "Priority", "Categories", "Notes"}, rows);
}

QByteArray bookmarkCsv(const QList<PRBlackBerryBookmarkNode*>& list) {
    QVector<QStringList> rows;
    for (const PRBlackBerryBookmarkNode* b : list)
        rows.append({b->name, b->url});
    return csvTable({"Name", "URL"}, rows);
}

QByteArray taskIcs(const QList<PRBlackBerryTaskNode*>& list, const QDateTime& stamp) {
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quorvane//BlackBerry Tasks//EN\r\n";
    for (int i = 0; i < list.size(); ++i) {
        const PRBlackBerryTaskNode& t = *list.at(i);
        // The UID is the SHA-1 of the task's position, title, notes and due text. Two identical
        // tasks therefore still get different UIDs, and exporting the same list again gives the
        // same UIDs.
        const QByteArray identity =
            QString(QString::number(i) + '\n' + t.title + '\n' + t.notes + '\n' + t.dueText).toUtf8();
        out += "BEGIN:VTODO\r\n";
        out += icsLine("UID:" + QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex() +
                       "@quorvane.task");
        out += icsLine("DTSTAMP:" + icsTime(stamp));
        // SUMMARY and STATUS are written for every task, even one with an empty title. The other
        // properties are written only when they have a value.
        out += icsLine("SUMMARY:" + BackupExport::escapeVCardValue(t.title));
        if (!t.notes.isEmpty())
            out += icsLine("DESCRIPTION:" + BackupExport::escapeVCardValue(t.notes));
        if (t.due.isValid())
            out += icsLine("DUE:" + icsTime(t.due));
        out += icsLine(QStringLiteral("STATUS:") + QLatin1String(icsStatus(t.status)));
        if (icsPriority(t.priority))
            out += icsLine("PRIORITY:" + QString::number(icsPriority(t.priority)));
        if (!t.categories.isEmpty())
            out += icsLine("CATEGORIES:" + BackupExport::escapeVCardValue(t.categories));
        out += "END:VTODO\r\n";
    }
    return out + "END:VCALENDAR\r\n";
}

QByteArray bookmarkHtml(const QList<PRBlackBerryBookmarkNode*>& list) {
    QString out = QStringLiteral("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                                 "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                                 "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n");
    for (const PRBlackBerryBookmarkNode* b : list) {
        const QString name = b->name.isEmpty() ? b->url : b->name;
        // Both values are HTML-escaped, quotes included, so a URL cannot end the HREF attribute
        // early.
        out += QStringLiteral("    <DT><A HREF=\"%1\">%2</A>\n")
                   .arg(b->url.toHtmlEscaped(), name.toHtmlEscaped());
    }
    out += QLatin1String("</DL><p>\n");
    return out.toUtf8();
}

} // namespace PimExport
