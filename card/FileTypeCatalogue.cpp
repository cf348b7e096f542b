/*
 * Holds the fixed file-type lists of a card scan and the lookups over them. The request groups are
 * flattened in order into entries, which are then mapped to the texts the engine accepts and
 * handed one by one to IScanParam::AddFileType. Separately, the four classification tables, each
 * ended by an empty string, are searched ignoring ASCII case to sort a found file's name into an
 * image, audio, document or video kind, and Other otherwise. No state is kept: each list is
 * rebuilt from the constant arrays on every call.
 */
#include "card/FileTypeCatalogue.h"

#include "card/RecoveryInterfaces.h"

#include <QPair>
#include <cstring>

namespace quorvane::card {

namespace {

// Entries are lower case, and the combined slash forms sit next to their single spellings. The
// order across these groups is the order of the AddFileType calls.
const char* const kRequestImages[] = {"jpg", "tif/tiff", "tif", "tiff", "png", "bmp", "gif", "psd", "crw",
                                      "cr2", "nef",      "orf", "raf",  "sr2", "mrw", "dcr", "wmf", "dng",
                                      "erf", "raw",      "ai",  "xcf",  "arw", "x3f", "dwg"};
const char* const kRequestDocuments[] = {
    "doc", "docx",    "xls", "xlsx", "pptx", "pdf", "htm/html", "htm", "html",  "indd", "eps", "cwk", "pages",
    "key", "numbers", "odt", "odp",  "ods",  "odg", "odf",      "rtf", "plist", "vsd",  "mat", "tax"};
const char* const kRequestAudio[] = {"aif/aiff", "aif",      "aiff", "m4a",  "mp3", "wav",
                                     "wma",      "mid/midi", "mid",  "midi", "ogg", "aac"};
const char* const kRequestVideo[] = {"avi", "mov",     "mp4", "m4v",  "3gp", "3g2", "wmv", "asf",
                                     "mpg", "rm/rmvb", "rm",  "rmvb", "flv", "swf", "mxf", "mkv"};
const char* const kRequestArchives[] = {"zip", "rar", "sit", "7z", "sitx", "bz2"};
const char* const kRequestMail[] = {"pst", "dbx", "emlx", "eml", "msg"};

// Combined forms and the single text the engine receives in their place.
const QPair<const char*, const char*> kCombinedForms[] = {
    {"tif/tiff", "TIF"}, {"htm/html", "HTM"}, {"aif/aiff", "AIF"}, {"mid/midi", "MID"}, {"rm/rmvb", "RM"}};

// N is deduced from the array reference, so each request group is walked whole; these arrays need
// no closing entry.
template <size_t N> void appendAll(QStringList& list, const char* const (&entries)[N]) {
    for (const char* entry : entries)
        list.append(QString::fromLatin1(entry));
}

// Only A-Z are folded to lower case, on both sides, so bytes outside ASCII must match exactly. A
// length mismatch fails before any character is compared: "JPG" matches key "jpg", but "JPG"
// against "jpeg" fails on length.
bool equalsIgnoringAsciiCase(const char* entry, const QByteArray& key) {
    const size_t length = std::strlen(entry);
    if (length != size_t(key.size()))
        return false;
    for (size_t i = 0; i < length; ++i) {
        char a = entry[i];
        char b = key[int(i)];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

// The document table is lower case and the others upper case; the lookup ignores ASCII case, so
// both work. The closing empty string stops LookupFileType's loop and must stay last.
const char* const kImageTypeTable[] = {
    "3DM",     "3DMF", "3DS", "ABM",  "AFX", "AI",   "ANI",  "ART",          "ARW",  "BLD",  "BLEND", "BMP",
    "BOO",     "BR5",  "CDR", "CDT",  "CGM", "CIFF", "CLP",  "CMX",          "CONT", "CPT",  "CR2",   "CRW",
    "CUR",     "CVX",  "DCM", "DCR",  "DIB", "DNG",  "DRW",  "DS4",          "DSC",  "DT2",  "DWF",   "DWG",
    "EMF",     "EMZ",  "ERF", "FH8",  "FLC", "FOV",  "FPF",  "FPX",          "FUJI", "FXG",  "GIF",   "HDP",
    "HPI",     "ICNS", "ICO", "IDML", "IFF", "IMG",  "INX",  "IPX",          "ISD",  "ITC2", "IV",    "JP2",
    "JPEG",    "JPG",  "JPX", "K25",  "KDC", "LBM",  "MA",   "MAX",          "MB",   "MDI",  "MDL",   "MDX",
    "MINO",    "MNG",  "MOS", "MRW",  "MSP", "NCR",  "NEF",  "OBJ",          "ORF",  "PAL",  "PAT",   "PBM",
    "PCS",     "PCT",  "PCX", "PEF",  "PGM", "PIC",  "PICT", "PICTCLIPPING", "PNG",  "PPM",  "PSD",   "PSP",
    "PSPIMGE", "PTX",  "PXN", "QXD",  "RAF", "RAS",  "RAW",  "RELS",         "RGB",  "RLE",  "RTD",   "SCT",
    "SHP",     "SKF",  "SKP", "SR2",  "SRF", "STP",  "SVG",  "SVGZ",         "TEX",  "TGA",  "THM",   "TIF",
    "TIFF",    "VWX",  "WB1", "WBC",  "WBD", "WBMP", "WBZ",  "WEBP",         "WMF",  "WP",   "WPG",   "X3F",
    "XBM",     "XCF",  "XPM", "XPS",  ""};

const char* const kAudioTypeTable[] = {
    "OPUS", "AMR", "RAM",  "RFL",  "RMI", "RNS", "RPS", "SIB", "SND",  "VPM", "WAV", "WMA",  "AA3",  "AAC",
    "AC3",  "AFC", "AIF",  "AIFF", "AM",  "AT3", "AU",  "AUD", "CAF",  "CDA", "CPF", "DMSA", "DMSE", "DSS",
    "EMP",  "EMX", "FLAC", "KPI",  "M3D", "M4A", "M4R", "MID", "MIDI", "MP3", "OGG", "OMF",  "PTF",  ""};

const char* const kDocumentTypeTable[] = {
    "doc", "docx",    "xls", "xlsx", "pptx", "ppt", "pdf", "htm",  "html",  "indd", "eps", "cwk", "pages",
    "key", "numbers", "odt", "odp",  "ods",  "odg", "odf", "rtf",  "plist", "vsd",  "mat", "tax", "zip",
    "rar", "sit",     "7z",  "sitx", "bz2",  "pst", "dbx", "emlx", "eml",   "msg",  ""};

const char* const kVideoTypeTable[] = {
    "3G2",      "3GP", "ANM",       "ASF", "ASX",  "AVI",  "AVS",  "CLK",    "CPI",   "DIVX", "DMSM", "DREAM",
    "DVDMEDIA", "DVM", "DVR-MS",    "DXR", "F4V",  "FBR",  "FLA",  "FLV",    "HDMOV", "M2P",  "M2TS", "M4P",
    "M4V",      "MKV", "MOD",       "MOI", "MOV",  "MP4",  "MPE",  "MPEG",   "MPG",   "MXF",  "OGM",  "PSH",
    "QT",       "QTM", "RCPROJECT", "RM",  "RMVB", "SCM",  "SMIL", "SMJPEG", "SRT",   "STX",  "SWF",  "TIX",
    "TS",       "VOB", "VRO",       "WMV", "WTV",  "XVID", "YUV",  ""};

QStringList RequestCatalogueEntries() {
    QStringList entries;
    appendAll(entries, kRequestImages);
    appendAll(entries, kRequestDocuments);
    appendAll(entries, kRequestAudio);
    appendAll(entries, kRequestVideo);
    appendAll(entries, kRequestArchives);
    appendAll(entries, kRequestMail);
    return entries;
}

QStringList RequestCatalogueTexts() {
    QStringList texts;
    // Each entry is compared with every combined form ignoring case, and the first match replaces
    // it. For example, "mid/midi" becomes "MID", while the separate "mid" after it passes through
    // unchanged, so the engine receives both.
    for (const QString& entry : RequestCatalogueEntries()) {
        QString text = entry;
        for (const auto& combined : kCombinedForms) {
            if (entry.compare(QLatin1String(combined.first), Qt::CaseInsensitive) == 0) {
                text = QString::fromLatin1(combined.second);
                break;
            }
        }
        texts.append(text);
    }
    return texts;
}

void AddRequestCatalogue(IScanParam* param) {
    if (!param)
        return;
    for (const QString& text : RequestCatalogueTexts()) {
        // The engine copies what it keeps; the bytes live only for the call.
        const QByteArray local = text.toLocal8Bit();
        param->AddFileType(local.constData());
    }
}

int LookupFileType(const char* const* table, const QByteArray& key) {
    if (!table || key.isEmpty())
        return -1;
    // The walk ends at a null pointer or an empty string, whichever comes first, so every table
    // passed in must end in one of them.
    for (int i = 0; table[i] && table[i][0] != '\0'; ++i) {
        if (equalsIgnoringAsciiCase(table[i], key))
            return i;
    }
    return -1;
}

QString FoundFileName(const QString& path) {
    // Whichever separator occurs last wins, so mixed paths work: "DCIM/100\\a.jpg" gives "a.jpg".
    // With no separator, both searches return -1 and the whole path is returned.
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? path : path.mid(slash + 1);
}

FoundFileKind ClassifyFileName(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or ending in one, gives an empty key, which never matches, so it is
    // classed as Other. "photo.JPG" gives the key "JPG", which is found in the image table.
    const QByteArray key = dot < 0 ? QByteArray() : fileName.mid(dot + 1).toLatin1();
    // The tables are tried in this order and the first hit decides, so an extension listed in two
    // tables takes the earlier table's kind.
    if (LookupFileType(kImageTypeTable, key) >= 0)
        return FoundFileKind::Image;
    if (LookupFileType(kAudioTypeTable, key) >= 0)
        return FoundFileKind::Audio;
    if (LookupFileType(kDocumentTypeTable, key) >= 0)
        return FoundFileKind::Document;
    if (LookupFileType(kVideoTypeTable, key) >= 0)
        return FoundFileKind::Video;
    return FoundFileKind::Other;
}

} // namespace quorvane::card
