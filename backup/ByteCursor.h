// Bounds-checked reads from the bytes of one backup file (a memory map or a buffer).
//
// Every read names its offset. Bytes before the start or past the end of the view read as zero bytes,
// which is what the container rules ask for; ranOut() tells afterwards whether any read went past the end.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

namespace Backup {

class ByteCursor {
  public:
    ByteCursor() = default;
    ByteCursor(const uchar* data, qint64 size) : m_data(data), m_size(data ? qMax<qint64>(size, 0) : 0) {}

    qint64 size() const { return m_size; }
    bool ranOut() const { return m_ranOut; }

    // How many of the n bytes at offset lie inside the view (0 when none do).
    qint64 available(qint64 offset, qint64 n) const {
        if (offset < 0 || n <= 0 || offset >= m_size)
            return 0;
        return qMin(n, m_size - offset);
    }

    // Pointer to the bytes at offset, valid for available(offset, n) bytes; nullptr when none are inside.
    const uchar* at(qint64 offset, qint64 n) const {
        if (available(offset, n) < n)
            m_ranOut = true;
        return available(offset, n) > 0 ? m_data + offset : nullptr;
    }

    quint8 u8(qint64 offset) const {
        if (offset < 0 || offset >= m_size) {
            m_ranOut = true;
            return 0;
        }
        return m_data[offset];
    }

    // Unsigned little-endian value of n bytes (n at most 8); missing bytes count as zero.
    quint64 uintLE(qint64 offset, int n) const {
        if (offset >= 0 && n <= m_size - offset) {
            quint64 value = 0;
            for (int i = n - 1; i >= 0; --i)
                value = (value << 8) | m_data[offset + i];
            return value;
        }
        quint64 value = 0;
        for (int i = n - 1; i >= 0; --i)
            value = (value << 8) | u8(offset + i);
        return value;
    }

    quint16 u16le(qint64 offset) const { return quint16(uintLE(offset, 2)); }
    quint32 u32le(qint64 offset) const { return quint32(uintLE(offset, 4)); }
    quint64 u64le(qint64 offset) const { return uintLE(offset, 8); }
    quint16 u16be(qint64 offset) const { return quint16((u8(offset) << 8) | u8(offset + 1)); }

    // The n bytes at offset, those past the end as zero bytes. n must already be bounded by the caller
    // (field lengths are 16-bit), so the buffer never exceeds what one field can claim.
    QByteArray bytes(qint64 offset, qint64 n) const {
        if (n <= 0)
            return QByteArray();
        QByteArray out(int(n), '\0');
        const qint64 inside = available(offset, n);
        if (inside < n)
            m_ranOut = true;
        if (inside > 0)
            std::memcpy(out.data(), m_data + offset, size_t(inside));
        return out;
    }

  private:
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    mutable bool m_ranOut = false;
};

} // namespace Backup
