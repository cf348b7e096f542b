#include "tests/recovery/SampleFiles.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtEndian>
#include <cmath>

namespace {

void le16(QByteArray* b, quint32 v) {
    b->append(char(v & 0xFF));
    b->append(char((v >> 8) & 0xFF));
}
void le32(QByteArray* b, quint32 v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}
void le64(QByteArray* b, quint64 v) {
    le32(b, quint32(v));
    le32(b, quint32(v >> 32));
}
void be32(QByteArray* b, quint32 v) {
    b->append(char(v >> 24));
    b->append(char((v >> 16) & 0xFF));
    b->append(char((v >> 8) & 0xFF));
    b->append(char(v & 0xFF));
}
void setLe32(QByteArray* b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        (*b)[at + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray noise(int n, QRandomGenerator& rng) {
    QByteArray out(n, '\0');
    for (int i = 0; i < n; ++i)
        out[i] = char(rng.bounded(256));
    return out;
}

// Text-like filler that compresses as documents do.
QByteArray words(int n, QRandomGenerator& rng) {
    static const char* const w[] = {"card ", "photo ", "memory ", "deleted ",    "recover ", "the ", "of ",
                                    "and ",  "file ",  "system ", "BlackBerry ", "backup ",  "\n"};
    QByteArray out;
    while (out.size() < n)
        out.append(w[rng.bounded(int(sizeof w / sizeof w[0]))]);
    out.truncate(n);
    return out;
}

QImage picture(int approxBytes, quint32 seed, double bytesPerPixel) {
    QRandomGenerator rng(seed);
    const int pixels = std::max(64, int(approxBytes / bytesPerPixel));
    const int width = std::max(8, int(std::sqrt(pixels * 4.0 / 3)));
    const int height = std::max(8, pixels / width);
    QImage image(width, height, QImage::Format_RGB32);
    const int a = rng.bounded(50, 200), b = rng.bounded(50, 200);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = rng.bounded(40);
            line[x] = qRgb((x * a / width + n) & 0xFF, (y * b / height + n) & 0xFF, ((x + y) / 3 + n) & 0xFF);
        }
    }
    return image;
}

QByteArray encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(image);
    return out;
}

// GIF with 8-bit codes kept at 9 bits by a clear code before the table grows.
QByteArray gif(int approxBytes, quint32 seed) {
    QRandomGenerator rng(seed);
    const int pixels = std::max(64, approxBytes * 8 / 9);
    const int width = 256;
    const int height = std::max(1, pixels / width);
    QByteArray out("GIF89a");
    le16(&out, width);
    le16(&out, height);
    out.append(char(0xF7)); // global table of 256 colours
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        out.append(char(i));
        out.append(char(255 - i));
        out.append(char((i * 7) & 0xFF));
    }
    out.append(char(0x2C));
    le16(&out, 0);
    le16(&out, 0);
    le16(&out, width);
    le16(&out, height);
    out.append(char(0));
    out.append(char(8)); // LZW minimum code size
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    auto put = [&](quint32 code) {
        bits |= code << count;
        count += 9;
        while (count >= 8) {
            codes.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    put(256);
    for (int i = 0; i < width * height; ++i) {
        if (i % 250 == 249)
            put(256);
        put(quint32((i % width + rng.bounded(8)) & 0xFF));
    }
    put(257);
    if (count)
        codes.append(char(bits & 0xFF));
    for (int i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

QByteArray pdf(int approxBytes, quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray out("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    QList<int> offsets;
    auto object = [&](const QByteArray& body) {
        offsets.append(out.size());
        out.append(QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n");
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
    QByteArray stream;
    while (stream.size() < approxBytes - 400)
        stream.append("BT /F1 12 Tf 72 " + QByteArray::number(rng.bounded(700)) + " Td (" +
                      words(40, rng).replace('\n', ' ') + ") Tj ET\n");
    object("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    const int xref = out.size();
    out.append("xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (int o : offsets)
        out.append(QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n");
    out.append("trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) +
               " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    return out;
}

// A ZIP archive; XML members are deflated as office suites write them, the rest stored.
QByteArray zip(const QList<QPair<QByteArray, QByteArray>>& entries) {
    QByteArray out, central;
    for (const auto& e : entries) {
        const quint32 crc = SampleFiles::crc32(e.second);
        const bool deflate = e.first.endsWith(".xml");
        // qCompress gives a 4-byte length, a zlib header of 2 bytes, raw deflate, a 4-byte sum.
        const QByteArray zlib = qCompress(e.second, 9);
        const QByteArray data = deflate ? zlib.mid(6, zlib.size() - 10) : e.second;
        const quint16 method = deflate ? 8 : 0;
        const int local = out.size();
        le32(&out, 0x04034b50);
        le16(&out, 20);
        le16(&out, 0);
        le16(&out, method);
        le32(&out, 0);
        le32(&out, crc);
        le32(&out, quint32(data.size()));
        le32(&out, quint32(e.second.size()));
        le16(&out, quint32(e.first.size()));
        le16(&out, 0);
        out.append(e.first);
        out.append(data);
        le32(&central, 0x02014b50);
        le16(&central, 20);
        le16(&central, 20);
        le16(&central, 0);
        le16(&central, method);
        le32(&central, 0);
        le32(&central, crc);
        le32(&central, quint32(data.size()));
        le32(&central, quint32(e.second.size()));
        le16(&central, quint32(e.first.size()));
        le16(&central, 0);
        le16(&central, 0);
        le16(&central, 0);
        le16(&central, 0);
        le32(&central, 0);
        le32(&central, quint32(local));
        central.append(e.first);
    }
    const int cdStart = out.size();
    out.append(central);
    le32(&out, 0x06054b50);
    le16(&out, 0);
    le16(&out, 0);
    le16(&out, quint32(entries.size()));
    le16(&out, quint32(entries.size()));
    le32(&out, quint32(central.size()));
    le32(&out, quint32(cdStart));
    le16(&out, 0);
    return out;
}

QByteArray officeZip(const QString& ext, int approxBytes, QRandomGenerator& rng) {
    QList<QPair<QByteArray, QByteArray>> entries;
    auto add = [&](const QByteArray& name, const QByteArray& data) { entries.append(qMakePair(name, data)); };
    const QByteArray body = words(std::max(100, approxBytes - 600), rng);
    if (ext == "odt") {
        add("mimetype", "application/vnd.oasis.opendocument.text");
        add("content.xml", "<office:document-content>" + body + "</office:document-content>");
        add("META-INF/manifest.xml", "<manifest/>");
        return zip(entries);
    }
    const QByteArray folder = ext == "docx" ? "word/" : ext == "xlsx" ? "xl/" : ext == "pptx" ? "ppt/" : "";
    if (folder.isEmpty()) {
        add("readme.txt", body);
        add("data.bin", noise(approxBytes / 4, rng));
        return zip(entries);
    }
    add("[Content_Types].xml", "<Types/>");
    add("_rels/.rels", "<Relationships/>");
    add(folder + "document.xml", "<document>" + body + "</document>");
    return zip(entries);
}

QByteArray riff(const QByteArray& form, const QList<QPair<QByteArray, QByteArray>>& chunks) {
    QByteArray body = form;
    for (const auto& c : chunks) {
        body.append(c.first);
        le32(&body, quint32(c.second.size()));
        body.append(c.second);
        if (c.second.size() & 1)
            body.append('\0');
    }
    QByteArray out("RIFF");
    le32(&out, quint32(body.size()));
    return out + body;
}

QByteArray wav(int approxBytes, QRandomGenerator& rng) {
    QByteArray fmt;
    le16(&fmt, 1);
    le16(&fmt, 2);
    le32(&fmt, 44100);
    le32(&fmt, 44100 * 4);
    le16(&fmt, 4);
    le16(&fmt, 16);
    QByteArray data(std::max(4, approxBytes - 44) & ~3, '\0');
    double phase = rng.bounded(100);
    for (int i = 0; i + 1 < data.size(); i += 2) {
        const qint16 s = qint16(12000 * std::sin(phase += 0.05) + rng.bounded(200));
        data[i] = char(s & 0xFF);
        data[i + 1] = char((s >> 8) & 0xFF);
    }
    return riff("WAVE", {{"fmt ", fmt}, {"data", data}});
}

QByteArray avi(int approxBytes, QRandomGenerator& rng) {
    QByteArray avih(56, '\0');
    setLe32(&avih, 0, 40000);
    QByteArray hdrl = "hdrl";
    hdrl.append("avih");
    le32(&hdrl, quint32(avih.size()));
    hdrl.append(avih);
    QByteArray movi = "movi";
    while (movi.size() < approxBytes - 300) {
        const QByteArray frame = noise(rng.bounded(2000, 9000), rng);
        movi.append("00dc");
        le32(&movi, quint32(frame.size()));
        movi.append(frame);
        if (frame.size() & 1)
            movi.append('\0');
    }
    return riff("AVI ", {{"LIST", hdrl}, {"LIST", movi}});
}

QByteArray box(const QByteArray& type, const QByteArray& body) {
    QByteArray out;
    be32(&out, quint32(body.size() + 8));
    return out + type + body;
}

QByteArray isoMedia(const QByteArray& brand, int approxBytes, QRandomGenerator& rng) {
    QByteArray ftyp = brand;
    be32(&ftyp, 0);
    ftyp.append(brand + "isom");
    const QByteArray mdat = noise(std::max(16, approxBytes - 300), rng);
    QByteArray mvhd(100, '\0');
    // One track whose chunk offset table points into the media data, as cameras write it.
    const int payload = 8 + ftyp.size() + 8;
    QByteArray stco(4, '\0');
    const int chunks = std::max(1, mdat.size() / 1000);
    be32(&stco, quint32(chunks));
    for (int i = 0; i < chunks; ++i)
        be32(&stco, quint32(payload + i * 1000));
    const QByteArray stbl = box("stbl", box("stco", stco));
    const QByteArray trak =
        box("trak", box("tkhd", QByteArray(84, '\0')) +
                        box("mdia", box("mdhd", QByteArray(24, '\0')) + box("minf", stbl)));
    return box("ftyp", ftyp) + box("mdat", mdat) + box("moov", box("mvhd", mvhd) + trak);
}

// AMR narrow band storage format: the magic line, then 12.2 kbit/s frames (header 0x3C, 31 bytes).
QByteArray amr(int approxBytes, QRandomGenerator& rng) {
    QByteArray out("#!AMR\n");
    while (out.size() < approxBytes - 32)
        out.append(char(0x3C)).append(noise(31, rng));
    return out;
}

quint32 oggCrc(const QByteArray& page) {
    quint32 crc = 0;
    for (char ch : page) {
        crc ^= quint32(quint8(ch)) << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000) ? (crc << 1) ^ 0x04C11DB7 : crc << 1;
    }
    return crc;
}

QByteArray ogg(int approxBytes, QRandomGenerator& rng) {
    QByteArray out;
    const quint32 serial = rng.generate();
    quint32 sequence = 0;
    auto page = [&](quint8 flags, const QByteArray& packet) {
        QByteArray p("OggS");
        p.append(char(0));
        p.append(char(flags));
        le64(&p, sequence * 1024);
        le32(&p, serial);
        le32(&p, sequence++);
        le32(&p, 0);
        QByteArray lacing;
        int left = packet.size();
        while (left >= 255) {
            lacing.append(char(255));
            left -= 255;
        }
        lacing.append(char(left));
        p.append(char(lacing.size()));
        p.append(lacing);
        p.append(packet);
        setLe32(&p, 22, oggCrc(p));
        out.append(p);
    };
    page(0x02, QByteArray("\x01vorbis", 7) + noise(23, rng));
    while (out.size() < approxBytes - 5000)
        page(0x00, noise(4000, rng));
    page(0x04, noise(500, rng));
    return out;
}

QByteArray mp3(int approxBytes, QRandomGenerator& rng) {
    QByteArray out("ID3");
    out.append(char(3));
    out.append(char(0));
    out.append(char(0));
    QByteArray frame("TIT2");
    const QByteArray title = QByteArray(1, '\0') + "Track " + QByteArray::number(rng.bounded(1000));
    be32(&frame, quint32(title.size()));
    frame.append(char(0));
    frame.append(char(0));
    frame.append(title);
    const int size = frame.size();
    out.append(char((size >> 21) & 0x7F));
    out.append(char((size >> 14) & 0x7F));
    out.append(char((size >> 7) & 0x7F));
    out.append(char(size & 0x7F));
    out.append(frame);
    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, no padding: 417-byte frames.
    while (out.size() < approxBytes - 417) {
        out.append("\xFF\xFB\x90\x00", 4);
        out.append(noise(413, rng));
    }
    return out;
}

// A compound file with one stream of data in regular sectors.
QByteArray ole(const QString& streamName, int approxBytes, QRandomGenerator& rng) {
    const int sector = 512;
    const int dataSectors = std::max(8, (approxBytes - 3 * sector) / sector + 1);
    QByteArray header(sector, '\0');
    const char sig[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.replace(0, 8, QByteArray(sig, 8));
    header[24] = 0x3E;
    header[26] = 3;
    header[28] = char(0xFE);
    header[29] = char(0xFF);
    header[30] = 9;
    header[32] = 6;
    int fatSectors = 1;
    while (fatSectors * 128 < fatSectors + 1 + dataSectors)
        ++fatSectors;
    setLe32(&header, 44, quint32(fatSectors));
    setLe32(&header, 48, quint32(fatSectors)); // directory right after the FAT sectors
    setLe32(&header, 56, 4096);
    setLe32(&header, 60, 0xFFFFFFFE);
    setLe32(&header, 68, 0xFFFFFFFE);
    for (int i = 0; i < 109; ++i)
        setLe32(&header, 76 + i * 4, i < fatSectors ? quint32(i) : 0xFFFFFFFF);
    QByteArray fat(fatSectors * sector, char(0xFF));
    for (int i = 0; i < fatSectors; ++i)
        setLe32(&fat, i * 4, 0xFFFFFFFD);
    setLe32(&fat, fatSectors * 4, 0xFFFFFFFE); // directory: one sector
    const int firstData = fatSectors + 1;
    for (int i = 0; i < dataSectors; ++i)
        setLe32(&fat, (firstData + i) * 4, i + 1 < dataSectors ? quint32(firstData + i + 1) : 0xFFFFFFFE);
    QByteArray dir(sector, '\0');
    auto entry = [&](int index, const QString& name, int type, quint32 start, quint32 size, quint32 child) {
        const int at = index * 128;
        for (int i = 0; i < name.size(); ++i) {
            dir[at + i * 2] = char(name[i].unicode() & 0xFF);
            dir[at + i * 2 + 1] = char(name[i].unicode() >> 8);
        }
        dir[at + 64] = char((name.size() + 1) * 2);
        dir[at + 66] = char(type);
        dir[at + 67] = 1;
        setLe32(&dir, at + 68, 0xFFFFFFFF);
        setLe32(&dir, at + 72, 0xFFFFFFFF);
        setLe32(&dir, at + 76, child);
        setLe32(&dir, at + 116, start);
        setLe32(&dir, at + 120, size);
    };
    entry(0, "Root Entry", 5, 0xFFFFFFFE, 0, 1);
    entry(1, streamName, 2, quint32(firstData), quint32(dataSectors * sector), 0xFFFFFFFF);
    for (int i = 2; i < 4; ++i) {
        setLe32(&dir, i * 128 + 68, 0xFFFFFFFF);
        setLe32(&dir, i * 128 + 72, 0xFFFFFFFF);
        setLe32(&dir, i * 128 + 76, 0xFFFFFFFF);
    }
    return header + fat + dir + words(dataSectors * sector, rng);
}

QByteArray rar5(int approxBytes, QRandomGenerator& rng) {
    QByteArray out("Rar!\x1a\x07\x01\x00", 8);
    auto vint = [](quint64 v) {
        QByteArray b;
        do {
            quint8 byte = v & 0x7F;
            v >>= 7;
            if (v)
                byte |= 0x80;
            b.append(char(byte));
        } while (v);
        return b;
    };
    auto block = [&](const QByteArray& fields, const QByteArray& data) {
        const QByteArray header = vint(quint64(fields.size())) + fields;
        QByteArray crc;
        le32(&crc, SampleFiles::crc32(header));
        out.append(crc + header + data);
    };
    block(vint(1) + vint(0) + vint(0), {}); // main archive header
    const QByteArray data = noise(std::max(16, approxBytes - 100), rng);
    const QByteArray name = "file" + QByteArray::number(rng.bounded(1000)) + ".bin";
    QByteArray file = vint(2) + vint(2) + vint(quint64(data.size())); // file header with data
    file += vint(0) + vint(quint64(data.size())) + vint(0x20) + vint(0) + vint(0) +
            vint(quint64(name.size())) + name;
    block(file, data);
    block(vint(5) + vint(0) + vint(0), {}); // end of archive
    return out;
}

QByteArray sevenZip(int approxBytes, QRandomGenerator& rng) {
    const QByteArray packed = noise(std::max(16, approxBytes - 40), rng);
    const QByteArray next("\x01\x00", 2);
    QByteArray start;
    le64(&start, quint64(packed.size()));
    le64(&start, quint64(next.size()));
    le32(&start, SampleFiles::crc32(next));
    QByteArray out("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    le32(&out, SampleFiles::crc32(start));
    return out + start + packed + next;
}

} // namespace

QStringList SampleFiles::extensions() {
    return {"jpg", "png", "gif", "bmp", "tif", "pdf", "zip", "docx", "xlsx", "pptx", "odt",
            "wav", "avi", "mp4", "mov", "3gp", "ogg", "mp3", "doc",  "xls",  "rar",  "7z"};
}

quint32 SampleFiles::crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFF;
    for (char ch : bytes) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

QByteArray SampleFiles::make(const QString& ext, int approxBytes, quint32 seed) {
    QRandomGenerator rng(seed);
    if (ext == "jpg")
        return encode(picture(approxBytes, seed, 0.9), "jpg", 90);
    if (ext == "png")
        return encode(picture(approxBytes, seed, 2.2), "png");
    if (ext == "bmp")
        return encode(picture(approxBytes, seed, 3.0), "bmp");
    if (ext == "tif")
        return encode(picture(approxBytes, seed, 3.0), "tiff");
    if (ext == "gif")
        return gif(approxBytes, seed);
    if (ext == "pdf")
        return pdf(approxBytes, seed);
    if (ext == "zip" || ext == "docx" || ext == "xlsx" || ext == "pptx" || ext == "odt")
        return officeZip(ext, approxBytes, rng);
    if (ext == "wav")
        return wav(approxBytes, rng);
    if (ext == "avi")
        return avi(approxBytes, rng);
    if (ext == "mp4")
        return isoMedia("isom", approxBytes, rng);
    if (ext == "mov")
        return isoMedia("qt  ", approxBytes, rng);
    if (ext == "3gp")
        return isoMedia("3gp4", approxBytes, rng);
    if (ext == "ogg")
        return ogg(approxBytes, rng);
    if (ext == "mp3")
        return mp3(approxBytes, rng);
    if (ext == "doc")
        return ole("WordDocument", approxBytes, rng);
    if (ext == "xls")
        return ole("Workbook", approxBytes, rng);
    if (ext == "rar")
        return rar5(approxBytes, rng);
    if (ext == "7z")
        return sevenZip(approxBytes, rng);
    if (ext == "amr")
        return amr(approxBytes, rng);
    return {};
}
