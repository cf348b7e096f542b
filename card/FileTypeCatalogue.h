// The two fixed vocabularies of a card scan: the file types asked of the engine before every scan,
// and the four tables by which found files are sorted into kinds.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class IScanParam;

namespace quorvane::card {

// The request catalogue as listed: six groups (images, documents, audio, video, archives,
// e-mail), 89 lower-case entries, some of them combined forms such as "tif/tiff".
QStringList RequestCatalogueEntries();

// The texts handed to AddFileType, one per entry and in order: combined forms replaced by their
// single text ("tif/tiff" becomes "TIF"), every other entry unchanged.
QStringList RequestCatalogueTexts();

// Hands every text to param->AddFileType in the local 8-bit encoding (89 calls).
void AddRequestCatalogue(IScanParam* param);

// Classification tables, each closed by an empty entry.
extern const char* const kImageTypeTable[];
extern const char* const kAudioTypeTable[];
extern const char* const kDocumentTypeTable[];
extern const char* const kVideoTypeTable[];

// Position of the first entry of table equal to key ignoring ASCII case; -1 when there is none.
// An empty key matches nothing.
int LookupFileType(const char* const* table, const QByteArray& key);

enum class FoundFileKind { Image, Audio, Document, Video, Other };

// Last component of a path reported by the engine ('/' or '\\' separated).
QString FoundFileName(const QString& path);

// Kind of a found file by the extension of its name (the text after the last dot), looked up in
// the image, audio, document and video tables in that order.
FoundFileKind ClassifyFileName(const QString& fileName);

} // namespace quorvane::card
