// kx_testZipBytes.cpp: ZIP archives written field by field
#include "kx_testZipBytes.h"

// Puts ZIP archives together in memory, with sizes and end records that can be made to differ from
// the data. Each member's local header and data go first while its offset is noted, then the
// central directory uses those offsets, and the end records come last because they need the
// directory's size and start. The PutLE helpers build on one another, low half first, and append
// to the same buffer.
void PutLE16(QByteArray& B, uint16_t V)
{
    B.append(char(V & 0xFF)).append(char(V >> 8));
}
void PutLE32(QByteArray& B, uint32_t V)
{
    PutLE16(B, uint16_t(V & 0xFFFF));
    PutLE16(B, uint16_t(V >> 16));
}
void PutLE64(QByteArray& B, uint64_t V)
{
    PutLE32(B, uint32_t(V & 0xFFFFFFFF));
    PutLE32(B, uint32_t(V >> 32));
}

QByteArray BuildZipBytes(const QList<TZipBytesMember>& Members, const TZipBytesLayout& L)
{
    QByteArray z = L.Prefix;
    const qint64 base = z.size();
    QList<uint32_t> offsets;
    for (const TZipBytesMember& m : Members) {
        // Offsets count from the end of the prefix: after a 100-byte prefix the first member still
        // has offset 0.
        offsets << uint32_t(z.size() - base);
        PutLE32(z, 0x04034B50);
        PutLE16(z, 20);
        PutLE16(z, m.Descriptor ? 8 : 0);
        PutLE16(z, 0);
        PutLE16(z, m.Time);
        PutLE16(z, m.Date);
        PutLE32(z, 0);
        PutLE32(z, m.Descriptor ? 0 : uint32_t(m.Data.size()));
        PutLE32(z, m.Descriptor ? 0 : uint32_t(m.Data.size()));
        PutLE16(z, uint16_t(m.Name.size()));
        PutLE16(z, 0);
        z += m.Name;
        z += m.Data;
        if (m.Descriptor) {
            PutLE32(z, 0x08074B50);
            PutLE32(z, 0);
            PutLE32(z, uint32_t(m.Data.size()));
            PutLE32(z, uint32_t(m.Data.size()));
        }
    }
    if (!L.CentralDirectory)
        return z;
    const qint64 cdStart = z.size();
    for (qsizetype i = 0; i < Members.size(); ++i) {
        const TZipBytesMember& m = Members[i];
        // The claim goes into the central directory alone, not into the local header or
        // descriptor. A claim of 1000 puts 0xFFFFFFFF in both size fields, which sends a reader to
        // the extra field, and gives a compressed size of 500 there.
        const bool wide = m.ClaimedSize > 0;
        PutLE32(z, 0x02014B50);
        PutLE16(z, 20);
        PutLE16(z, 20);
        PutLE16(z, m.Descriptor ? 8 : 0);
        PutLE16(z, 0);
        PutLE16(z, m.Time);
        PutLE16(z, m.Date);
        PutLE32(z, 0);
        PutLE32(z, wide ? 0xFFFFFFFF : uint32_t(m.Data.size()));
        PutLE32(z, wide ? 0xFFFFFFFF : uint32_t(m.Data.size()));
        PutLE16(z, uint16_t(m.Name.size()));
        PutLE16(z, uint16_t((wide ? 4 + 16 : 0) + m.Extra.size()));
        PutLE16(z, 0);
        PutLE16(z, 0);
        PutLE16(z, 0);
        PutLE32(z, 0);
        PutLE32(z, offsets[i]);
        z += m.Name;
        if (wide) {
            PutLE16(z, 0x0001);
            PutLE16(z, 16);
            PutLE64(z, m.ClaimedSize); // uncompressed first, then compressed
            PutLE64(z, m.ClaimedSize / 2);
        }
        z += m.Extra;
    }
    const qint64 cdSize = z.size() - cdStart;
    if (L.Zip64End) {
        const qint64 recordPos = z.size() - base;
        PutLE32(z, 0x06064B50);
        // The record's size leaves out its first 12 bytes: 2 + 2 + 4 + 4 + 4 x 8 = 44.
        PutLE64(z, 44);
        PutLE16(z, 45);
        PutLE16(z, 45);
        PutLE32(z, 0);
        PutLE32(z, 0);
        PutLE64(z, uint64_t(Members.size()));
        PutLE64(z, uint64_t(Members.size()));
        PutLE64(z, uint64_t(cdSize));
        PutLE64(z, uint64_t(cdStart - base));
        PutLE32(z, 0x07064B50);
        PutLE32(z, 0);
        PutLE64(z, uint64_t(recordPos));
        PutLE32(z, 1);
    }
    PutLE32(z, 0x06054B50);
    PutLE16(z, 0);
    PutLE16(z, 0);
    // Saturated fields tell a reader to take the values from the ZIP64 record.
    PutLE16(z, L.Zip64End ? 0xFFFF : uint16_t(Members.size()));
    PutLE16(z, L.Zip64End ? 0xFFFF : uint16_t(Members.size()));
    PutLE32(z, L.Zip64End ? 0xFFFFFFFF : uint32_t(cdSize));
    PutLE32(z, L.Zip64End ? 0xFFFFFFFF : uint32_t(cdStart - base));
    PutLE16(z, 0);
    return z;
}
