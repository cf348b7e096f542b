/*
 * Turns the entries of a recovery run into two reports and saves them side by side: a CSV row for
 * every entry and a DFXML fileobject for each entry with an output path. write() picks the first
 * number whose pair of names is free, creates both files with NewOnly, then builds the CSV and XML
 * bytes from the same entries and writes them. A failure after creation removes what was made.
 * Text bound for XML passes through xmlText and CSV fields through csvField. Byte runs appear as
 * ByteRunsText in the CSV and as byte_run elements in the XML.
 */
#include "card/RecoveryReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

namespace quorvane::card {

namespace {

// A field is quoted only when it holds a comma, a double quote, a CR or an LF, and each inner
// quote is doubled: a"b,c becomes "a""b,c". Plain text is returned untouched.
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// XML 1.0 cannot carry most control characters even escaped, and names from a card may hold
// them: such a character becomes U+FFFD, so the document always parses. A carriage return would
// be read back as a line feed, so it is replaced too; the CSV keeps every name as it stands.
QString xmlText(const QString& text) {
    QString clean = text;
    for (QChar& c : clean) {
        const ushort u = c.unicode();
        // Tab and LF are the only characters below 0x20 that are kept, and U+FFFE and U+FFFF are
        // no XML characters either. Each replacement keeps the string's length.
        if ((u < 0x20 && u != 0x09 && u != 0x0a) || u == 0xfffe || u == 0xffff)
            c = QChar(0xfffd);
    }
    // A lone surrogate is no character either.
    for (int i = 0; i < clean.size(); ++i) {
        // A valid high-low pair is stepped over as one unit. Any other surrogate, a high one
        // without a following low or a low one on its own, is replaced.
        if (clean.at(i).isHighSurrogate() && i + 1 < clean.size() && clean.at(i + 1).isLowSurrogate())
            ++i;
        else if (clean.at(i).isSurrogate())
            clean[i] = QChar(0xfffd);
    }
    return clean;
}

// ISO 8601 in UTC ("2011-06-15T08:20:30Z"), empty when unknown.
QString isoTime(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

QString numberedName(const char* name, int n) {
    const QString plain = QString::fromLatin1(name);
    // The first name carries no number. Later ones insert " (n)" before the last dot, so
    // "report.csv" with n 3 becomes "report (3).csv".
    if (n == 1)
        return plain;
    const int dot = plain.lastIndexOf(QLatin1Char('.'));
    return plain.left(dot) + QStringLiteral(" (%1)").arg(n) + plain.mid(dot);
}

} // namespace

QString ByteRunsText(const QVector<FoundFileRun>& runs) {
    QStringList parts;
    for (const FoundFileRun& run : runs) {
        QString where;
        // An on-card run shows its partition offset; zeros and record-held runs show a word, and
        // any other kind shows "unlocated". Each is followed by "+" and the length, and the runs
        // are joined with "; ", as in "4096+512; zeros+1024".
        switch (run.kind) {
        case kRunOnCard:
            where = QString::number(run.partitionOffset);
            break;
        case kRunZeros:
            where = QStringLiteral("zeros");
            break;
        case kRunInRecord:
            where = QStringLiteral("record");
            break;
        default:
            where = QStringLiteral("unlocated");
            break;
        }
        parts.append(where + QLatin1Char('+') + QString::number(run.length));
    }
    return parts.join(QStringLiteral("; "));
}

QByteArray RecoveryReport::csv() const {
    QStringList lines;
    lines.append(QStringLiteral("Original path,Kind,Size,Status,Outcome,Modified,Created,Accessed,Byte "
                                "ranges,SHA-256,Output path,Error"));
    for (const RecoveryReportEntry& e : m_entries) {
        // When runsKnown is false the runs cell is empty, the same as for a known but empty run
        // list.
        const QStringList fields = {e.originalPath,
                                    e.kind,
                                    QString::number(e.size),
                                    e.status,
                                    e.outcome,
                                    isoTime(e.modified),
                                    isoTime(e.created),
                                    isoTime(e.accessed),
                                    e.runsKnown ? ByteRunsText(e.runs) : QString(),
                                    QString::fromLatin1(e.sha256),
                                    e.outputPath,
                                    e.error};
        QStringList quoted;
        for (const QString& field : fields)
            quoted.append(csvField(field));
        lines.append(quoted.join(QLatin1Char(',')));
    }
    // Rows end in CRLF, the last one included, and the whole table is encoded as UTF-8.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray RecoveryReport::dfxml() const {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("dfxml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeDefaultNamespace(
        QStringLiteral("http://www.forensicswiki.org/wiki/Category:Digital_Forensics_XML"));
    xml.writeNamespace(QStringLiteral("http://purl.org/dc/elements/1.1/"), QStringLiteral("dc"));
    xml.writeStartElement(QStringLiteral("metadata"));
    xml.writeTextElement(QStringLiteral("http://purl.org/dc/elements/1.1/"), QStringLiteral("type"),
                         QStringLiteral("Recovery report"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("creator"));
    xml.writeTextElement(QStringLiteral("program"), QStringLiteral("Quorvane"));
    xml.writeTextElement(QStringLiteral("version"), xmlText(QCoreApplication::applicationVersion()));
    xml.writeStartElement(QStringLiteral("execution_environment"));
    // start_time is the moment the XML is built, which write() does only after both files are
    // created.
    xml.writeTextElement(QStringLiteral("start_time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    xml.writeEndElement();
    xml.writeEndElement();
    if (!m_source.isEmpty()) {
        xml.writeStartElement(QStringLiteral("source"));
        xml.writeTextElement(QStringLiteral("image_filename"), xmlText(m_source));
        xml.writeEndElement();
    }
    for (const RecoveryReportEntry& e : m_entries) {
        // Entries with an empty output path are left out of the XML but still get their CSV row.
        if (e.outputPath.isEmpty())
            continue;
        xml.writeStartElement(QStringLiteral("fileobject"));
        xml.writeTextElement(QStringLiteral("filename"), xmlText(e.originalPath));
        xml.writeTextElement(QStringLiteral("filesize"), QString::number(e.size));
        const std::pair<const char*, QDateTime> times[] = {
            {"mtime", e.modified}, {"crtime", e.created}, {"atime", e.accessed}};
        // A timestamp element is written only for a valid time, so an unknown time is absent
        // rather than empty.
        for (const auto& time : times)
            if (time.second.isValid())
                xml.writeTextElement(QString::fromLatin1(time.first), isoTime(time.second));
        if (e.runsKnown) {
            // Offsets are the partition's (fs_offset); zeros are a fill, record and unlocated
            // bytes have no place on the card of their own.
            xml.writeStartElement(QStringLiteral("byte_runs"));
            for (const FoundFileRun& run : e.runs) {
                xml.writeEmptyElement(QStringLiteral("byte_run"));
                xml.writeAttribute(QStringLiteral("file_offset"), QString::number(run.fileOffset));
                // Each run gets exactly one placement attribute: fs_offset for bytes on the card,
                // fill="0" for zeros, or a type of resident or unlocated. file_offset and len are
                // always written.
                if (run.kind == kRunOnCard)
                    xml.writeAttribute(QStringLiteral("fs_offset"), QString::number(run.partitionOffset));
                else if (run.kind == kRunZeros)
                    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("0"));
                else
                    xml.writeAttribute(QStringLiteral("type"), run.kind == kRunInRecord
                                                                   ? QStringLiteral("resident")
                                                                   : QStringLiteral("unlocated"));
                xml.writeAttribute(QStringLiteral("len"), QString::number(run.length));
            }
            xml.writeEndElement();
        }
        xml.writeStartElement(QStringLiteral("hashdigest"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("sha256"));
        xml.writeCharacters(QString::fromLatin1(e.sha256));
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("outputfile"), xmlText(e.outputPath));
        xml.writeTextElement(QStringLiteral("outcome"), e.outcome);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool RecoveryReport::write(const QString& dir, QString* csvPath, QString* xmlPath, QString* error) const {
    // A number is used only when neither name is taken, so the CSV and XML of one report always
    // share a number.
    for (int n = 1; n < 10000; ++n) {
        const QString csvFile = dir + QLatin1Char('/') + numberedName(kCsvName, n);
        const QString xmlFile = dir + QLatin1Char('/') + numberedName(kXmlName, n);
        // exists() follows links and reports false for a dangling one, so isSymLink is checked
        // too. A link under either name skips the number.
        if (QFileInfo::exists(csvFile) || QFileInfo(csvFile).isSymLink() || QFileInfo::exists(xmlFile) ||
            QFileInfo(xmlFile).isSymLink())
            continue;
        QFile csvOut(csvFile);
        // NewOnly: a name taken meanwhile is never truncated; the next number is tried instead.
        if (!csvOut.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // If the name exists now, another writer took it first and the next number is tried.
            // Any other open failure ends the call.
            if (QFileInfo::exists(csvFile))
                continue;
            if (error)
                *error = QStringLiteral("could not create %1: %2").arg(csvFile, csvOut.errorString());
            return false;
        }
        QFile xmlOut(xmlFile);
        if (!xmlOut.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The CSV that was just created is removed first, so no half pair is left behind
            // whether the loop retries or fails.
            csvOut.remove();
            if (QFileInfo::exists(xmlFile))
                continue;
            if (error)
                *error = QStringLiteral("could not create %1: %2").arg(xmlFile, xmlOut.errorString());
            return false;
        }
        const QByteArray csvBytes = csv();
        const QByteArray xmlBytes = dfxml();
        const bool ok = csvOut.write(csvBytes) == csvBytes.size() && csvOut.flush() &&
                        xmlOut.write(xmlBytes) == xmlBytes.size() && xmlOut.flush();
        // A short write or a failed flush of either file removes both, leaving no partial report.
        if (!ok) {
            if (error)
                *error = QStringLiteral("could not write the report in %1").arg(dir);
            csvOut.remove();
            xmlOut.remove();
            return false;
        }
        // The out pointers are set only on success, and each may be null.
        if (csvPath)
            *csvPath = csvFile;
        if (xmlPath)
            *xmlPath = xmlFile;
        return true;
    }
    if (error)
        *error = QStringLiteral("no free name for the report in %1").arg(dir);
    return false;
}

} // namespace quorvane::card
