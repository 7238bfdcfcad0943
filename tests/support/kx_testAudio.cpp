// kx_testAudio.cpp: byte-built audio fixtures and the manifest of the real audio files
#include "kx_testAudio.h"
#include "kx_testSupport.h"
#include "model/kx_unit_TagClasses.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace {
// Builds tag blocks and audio frames byte by byte, so that tests can feed readers exact input
// without real files. The results are plain byte arrays to be joined: ID3v2 frames form the body
// of a tag, and MPEG frames can stand before or after tag blocks. FillFromBytes() then puts such
// bytes in a temporary file for routines that want a path. Separately, the manifest of the real
// audio files is read into a table keyed by file name.
QByteArray padded(QByteArray Field, int Size)
{
    // Longer fields are cut to Size, which keeps the fields after them at their fixed offsets.
    Field.resize(Size, '\0');
    return Field;
}
QByteArray syncSafe(qint64 Size)
{
    QByteArray s(4, '\0');
    // Seven bits go in each byte, lowest last, leaving the top bit clear: 300 = 2 * 128 + 44
    // becomes 00 00 02 2C.
    for (int i = 0; i < 4; ++i)
        s[3 - i] = char((Size >> (7 * i)) & 0x7F);
    return s;
}
QByteArray bytes(std::initializer_list<char> List)
{
    // Takes the length from the list, so zero bytes inside it are kept.
    return QByteArray(List.begin(), qsizetype(List.size()));
}
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
} // namespace

QByteArray ID3v1Block(const QByteArray& Title, const QByteArray& Artist, const QByteArray& Album,
    const QByteArray& Year, const QByteArray& Comment, int Track, int Genre)
{
    QByteArray b = "TAG" + padded(Title, 30) + padded(Artist, 30) + padded(Album, 30) + padded(Year, 4);
    // Both branches add 30 bytes: 28 of comment, a zero and the track, or 30 of comment. With the
    // 97 before and the genre after, that makes 128.
    if (Track > 0)
        b += padded(Comment, 28) + '\0' + char(Track);
    else
        b += padded(Comment, 30);
    return b + char(Genre);
}

QByteArray ID3v2Frame(int Version, const QByteArray& Id, const QByteArray& Data, int Flags)
{
    const qint64 n = Data.size();
    // Version 2 has a three-byte size and no flag bytes, so Flags is ignored here.
    if (Version == 2)
        return Id + char(n >> 16) + char(n >> 8) + char(n) + Data;
    // A size of 300 is 00 00 02 2C in version 4 but 00 00 01 2C in version 3.
    QByteArray size = Version == 4 ? syncSafe(n) : bytes({ char(n >> 24), char(n >> 16), char(n >> 8), char(n) });
    return Id + size + char(Flags >> 8) + char(Flags) + Data;
}

QByteArray ID3v2Tag(int Version, const QByteArray& Body, int Flags, int Padding)
{
    // The size leaves out the ten header bytes but counts the padding.
    return "ID3" + bytes({ char(Version), 0, char(Flags) }) + syncSafe(Body.size() + Padding) + Body
        + QByteArray(Padding, '\0');
}

QByteArray Utf16(const QString& Text, bool BigEndian)
{
    QByteArray out = BigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // Goes by 16-bit units, so a character outside the basic plane is written as its two
    // surrogates. No terminator is added.
    for (QChar c : Text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode());
        out += BigEndian ? bytes({ hi, lo }) : bytes({ lo, hi });
    }
    return out;
}

QByteArray APETag(int Version, const TAPEItems& Items)
{
    QByteArray items;
    for (const auto& [key, value] : Items)
        items += le32(quint32(value.size())) + le32(0) + key + '\0' + value;
    // The size field covers items and footer but the count only items: one item with key "Title"
    // and value "Song" takes 4 + 4 + 5 + 1 + 4 = 18 bytes, giving 50.
    return items + "APETAGEX" + le32(quint32(Version)) + le32(quint32(items.size() + 32)) + le32(quint32(Items.size()))
        + le32(0) + QByteArray(8, '\0');
}

QByteArray MpegFrames(const QByteArray& Header, int FrameLength, int Count)
{
    const QByteArray frame = Header + QByteArray(FrameLength - Header.size(), '\0');
    return frame.repeated(Count);
}

QString AudioFixture(const QString& Name)
{
    const QString dir = SharedFixturesDir();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/audio/") + Name;
}

QHash<QString, QHash<QString, QString>> AudioManifest()
{
    QHash<QString, QHash<QString, QString>> rows;
    QFile file(AudioFixture(QStringLiteral("MANIFEST.tsv")));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QStringList header = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char('\t'));
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        // Only the newline goes; trimming the row would also strip the tabs of empty last cells.
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        const QStringList cells = line.split(QLatin1Char('\t'));
        QHash<QString, QString> row;
        // A row shorter than the header simply lacks the remaining columns.
        for (qsizetype i = 0; i < header.size() && i < cells.size(); ++i)
            row[header[i]] = cells[i];
        rows[cells.value(0)] = row;
    }
    return rows;
}

QByteArray LE16(quint16 Value)
{
    QByteArray b(2, '\0');
    qToLittleEndian(Value, b.data());
    return b;
}

QByteArray LE32(quint32 Value)
{
    QByteArray b(4, '\0');
    qToLittleEndian(Value, b.data());
    return b;
}

QByteArray BE32(quint32 Value)
{
    QByteArray b(4, '\0');
    qToBigEndian(Value, b.data());
    return b;
}

QStringList FillFromBytes(TFillRoutine Fill, const QByteArray& Bytes, bool& Result)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes the bytes before Fill opens the file by its path.
    f.close();
    TTagInfo tags(nullptr);
    Result = Fill(path, tags);
    return tags.Items;
}
