// tst_kx_tagID3v2.cpp: the ID3v2 tag reader
#include "kx_testAudio.h"
#include "tags/kx_tagID3v2.h"
#include <QTest>

namespace {

// Builds ID3v2 tags of versions 2.2 to 2.4 in memory and checks the fields TID3v2 takes from them.
// values() appends these audio bytes to a row's tag, reads the result and picks one field by name
// through field(). sizeAndDamage() looks at the reported tag size and at broken tags, where Read()
// can succeed and Exists be true while no title is found. realFiles() compares fixtures with a
// manifest, with the known differences listed per row.
const QByteArray kAudio(200, '\x11');

// A text frame starts with its encoding byte, and 0 stands for Latin-1.
QByteArray latin(const QByteArray& Text)
{
    return '\0' + Text;
}

// Lets a data row name the field it checks. An unknown name returns a text that matches no
// expected value, so a misspelt row fails and shows why.
QString field(const TID3v2& Tag, const QString& Name)
{
    if (Name == "Title")
        return Tag.Title;
    if (Name == "Artist")
        return Tag.Artist;
    if (Name == "Album")
        return Tag.Album;
    if (Name == "Year")
        return Tag.Year;
    if (Name == "Genre")
        return Tag.Genre;
    if (Name == "Comment")
        return Tag.Comment;
    if (Name == "Track")
        return QString::number(Tag.Track);
    return QStringLiteral("no field ") + Name;
}

// Puts a zero after each 0xFF whatever follows it, so FF FE becomes FF 00 FE. The cast matters:
// where char is signed, a plain comparison with 0xFF would not match.
QByteArray unsynchronise(const QByteArray& Bytes)
{
    QByteArray out;
    for (char c : Bytes) {
        out += c;
        if (uchar(c) == 0xFF)
            out += '\0';
    }
    return out;
}

} // namespace

class TestID3v2 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One value per row: the tag bytes (followed by some audio) and the field it must give.
    void values_data()
    {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");

        // The version decides how the frame size is written: plain for 2.3, seven bits to a byte
        // for 2.4. The two agree below 128 bytes.
        const auto v3 = [](const QByteArray& Id, const QByteArray& Data) { return ID3v2Frame(3, Id, Data); };
        const auto v4 = [](const QByteArray& Id, const QByteArray& Data) { return ID3v2Frame(4, Id, Data); };
        QTest::newRow("2.3 latin-1 title") << ID3v2Tag(3, v3("TIT2", latin("Song  "))) << "Title"
                                           << "Song";
        // Encoding 1 takes the byte order from the mark at the start of the text; the next row has
        // the other order.
        QTest::newRow("2.3 UTF-16 FF FE title")
            << ID3v2Tag(3, v3("TIT2", '\1' + Utf16(QString::fromUtf8("Ça ÿ")))) << "Title" << QString::fromUtf8("Ça ÿ");
        QTest::newRow("2.3 UTF-16 FE FF title") << ID3v2Tag(3, v3("TIT2", '\1' + Utf16("Big", true))) << "Title"
                                                << "Big";
        // Encoding 2 is big-endian without a mark, so mid(2) drops the two mark bytes that Utf16()
        // puts in front.
        QTest::newRow("2.4 UTF-16BE title") << ID3v2Tag(4, v4("TIT2", '\2' + Utf16("Plain BE", true).mid(2))) << "Title"
                                            << "Plain BE";
        QTest::newRow("2.4 UTF-8 title") << ID3v2Tag(4, v4("TIT2", "\3" + QString::fromUtf8("父 ✓").toUtf8()))
                                         << "Title" << QString::fromUtf8("父 ✓");
        QTest::newRow("2.4 multi-value takes the first")
            << ID3v2Tag(4, v4("TPE1", latin(QByteArray("One\0Two", 7)))) << "Artist"
            << "One";
        QTest::newRow("unknown encoding ignored") << ID3v2Tag(3, v3("TIT2", "\x05Song")) << "Title"
                                                  << "";
        // The year is the first four characters of the date.
        QTest::newRow("TDRC gives the year") << ID3v2Tag(4, v4("TDRC", latin("2004-05-01"))) << "Year"
                                             << "2004";
        QTest::newRow("TYER wins over TDRC")
            << ID3v2Tag(3, v3("TDRC", latin("2004-05-01")) + v3("TYER", latin("1999"))) << "Year"
            << "1999";
        QTest::newRow("track 3/12") << ID3v2Tag(3, v3("TRCK", latin("3/12"))) << "Track"
                                    << "3";
        // Text that does not begin with a digit gives track 0.
        QTest::newRow("track A3") << ID3v2Tag(3, v3("TRCK", latin("A3"))) << "Track"
                                  << "0";
        // 65537 is 65536 + 1, and the 16 bits that are kept hold 1.
        QTest::newRow("track low 16 bits") << ID3v2Tag(3, v3("TRCK", latin("65537"))) << "Track"
                                           << "1";
        QTest::newRow("genre (17)Rock") << ID3v2Tag(3, v3("TCON", latin("(17)Rock"))) << "Genre"
                                        << "Rock";
        // With nothing after the parentheses the number is looked up in the genre list; the row
        // above has text there to use.
        QTest::newRow("genre (17) looked up") << ID3v2Tag(3, v3("TCON", latin("(17)"))) << "Genre"
                                              << "Rock";
        QTest::newRow("genre 2.4 number") << ID3v2Tag(4, v4("TCON", latin("52"))) << "Genre"
                                          << "Electronic";
        QTest::newRow("genre plain") << ID3v2Tag(3, v3("TCON", latin("Folk"))) << "Genre"
                                     << "Folk";
        QTest::newRow("TIT1 when no TIT2") << ID3v2Tag(3, v3("TIT1", latin("Group"))) << "Title"
                                           << "Group";
        QTest::newRow("TOPE when no TPE1") << ID3v2Tag(3, v3("TOPE", latin("Orig"))) << "Artist"
                                           << "Orig";
        QTest::newRow("TOAL when no TALB") << ID3v2Tag(3, v3("TOAL", latin("OAlb"))) << "Album"
                                           << "OAlb";
        // The reader keeps 500 bytes of the frame's data. One is the encoding byte, which leaves
        // 499 letters.
        QTest::newRow("frame over 500 bytes")
            << ID3v2Tag(3, v3("TIT2", latin(QByteArray(600, 'a')))) << "Title" << QString(499, 'a');
        // After the encoding byte come three bytes of language, a description ended by NUL, and
        // then the text.
        QTest::newRow("comment latin-1") << ID3v2Tag(3, v3("COMM", latin("eng" + QByteArray("desc\0text", 9))))
                                         << "Comment"
                                         << "text";
        // The description ends at a zero pair on an even offset. Its last letter is 41 00,
        // followed by 00 00; a search byte by byte would match one byte too early, at the high
        // half of the letter, and spoil the text behind it.
        QTest::newRow("comment UTF-16 aligned terminator")
            << ID3v2Tag(3, v3("COMM", "\1eng" + Utf16("A") + QByteArray(2, '\0') + Utf16("Body"))) << "Comment"
            << "Body";
        // The plain comment comes first, so a described one that follows must not replace it.
        QTest::newRow("comment without description wins") << ID3v2Tag(3,
            v3("COMM", latin("eng" + QByteArray("\0mine", 5)))
                + v3("COMM", latin("eng" + QByteArray("iTunNORM\0 0000044E", 18))))
                                                          << "Comment"
                                                          << "mine";
        // Here both have descriptions, and the later one replaces the earlier.
        QTest::newRow("last described comment when no plain one") << ID3v2Tag(3,
            v3("COMM", latin("eng" + QByteArray("a\0first", 7)))
                + v3("COMM", latin("eng" + QByteArray("b\0second", 8))))
                                                                  << "Comment"
                                                                  << "second";
        // Version 2.2 has three-letter identifiers and shorter frame headers. The comment is the
        // third frame, so the walk must step over two others correctly.
        QTest::newRow("2.2 frames") << ID3v2Tag(2,
            ID3v2Frame(2, "TT2", latin("Old")) + ID3v2Frame(2, "TP1", latin("Band"))
                + ID3v2Frame(2, "COM", latin("eng" + QByteArray("\0c22", 4))))
                                    << "Comment"
                                    << "c22";
        // 0x0080 marks compressed data, which the reader does not unpack; the title stays empty
        // and shows no raw bytes.
        QTest::newRow("2.3 compressed frame skipped")
            << ID3v2Tag(3, ID3v2Frame(3, "TIT2", latin("x\x9c"), 0x0080)) << "Title"
            << "";
        // Flag 0x0020 puts one group byte in front of the data. Without skipping it, 7 would be
        // taken as the encoding and the title dropped.
        QTest::newRow("2.3 group byte") << ID3v2Tag(3, ID3v2Frame(3, "TIT2", "\x07" + latin("Grouped"), 0x0020))
                                        << "Title"
                                        << "Grouped";
        // Flag 0x0001 puts four length bytes before the data, to be skipped before the encoding
        // byte.
        QTest::newRow("2.4 data length indicator")
            << ID3v2Tag(4, ID3v2Frame(4, "TIT2", QByteArray(4, '\0') + latin("Dli"), 0x0001)) << "Title"
            << "Dli";

        // Faults of a literal reading on real tags: a 2.4 frame size is sync-safe, so a picture
        // of 200 bytes read as a plain size would hide the title behind it.
        const QByteArray picture = v4("APIC", latin("image/jpeg") + '\0' + '\3' + '\0' + QByteArray(200, '\x42'));
        QTest::newRow("2.4 sync-safe size past a picture")
            << ID3v2Tag(4, picture + v4("TIT2", latin("After Picture"))) << "Title"
            << "After Picture";
        // The version 3 helper writes 201 as a plain C9. A sync-safe byte cannot have its top bit
        // set, and dropping that bit would give 73 and land inside the picture, so the reader has
        // to recognise the plain form.
        QTest::newRow("2.4 plain size written by some taggers")
            << ID3v2Tag(4, ID3v2Frame(3, "APIC", latin(QByteArray(200, 'p'))) + v4("TIT2", latin("Plain"))) << "Title"
            << "Plain";
        // In 2.4 the extended header's size counts its own four bytes: 6 means 6 in all.
        QTest::newRow("2.4 extended header")
            << ID3v2Tag(4, QByteArray("\0\0\0\6\1\0", 6) + v4("TIT2", latin("Ext4")), 0x40) << "Title"
            << "Ext4";
        // In 2.3 the same 6 leaves the size field out, so 4 + 6 = 10 bytes have to be skipped.
        // Mixing up the two rules misses the title by four bytes.
        QTest::newRow("2.3 extended header")
            << ID3v2Tag(3, QByteArray("\0\0\0\6\0\0\0\0\0\0", 10) + v3("TIT2", latin("Ext3")), 0x40) << "Title"
            << "Ext3";
        const QByteArray rawTitle = latin("\xFF\xFE"
                                          "Un");
        // In 2.4 the zeros are taken out frame by frame. The title alone carries the frame flag
        // 0x0002, and it must come back as FF FE and not as FF 00 FE.
        QTest::newRow("2.4 unsynchronised frames")
            << ID3v2Tag(4, picture + ID3v2Frame(4, "TIT2", unsynchronise(rawTitle), 0x0002), 0x80) << "Title"
            << QString::fromLatin1("\xFF\xFE"
                                   "Un");
        // In 2.3 the scheme covers the whole tag, and frame sizes are those before it was applied.
        // The 300 bytes of FF take 600 in the file while the frame says 300, so the zeros must go
        // before the frames are walked.
        QTest::newRow("2.3 unsynchronised tag")
            << ID3v2Tag(3, unsynchronise(v3("APIC", QByteArray(300, '\xFF')) + v3("TIT2", latin("Whole"))), 0x80)
            << "Title"
            << "Whole";
        // The flag announces ten more bytes after the frames; they must not disturb the title.
        QTest::newRow("2.4 footer flag") << ID3v2Tag(4, v4("TIT2", latin("Foot")), 0x10) + "3DI" + QByteArray(7, '\0')
                                         << "Title"
                                         << "Foot";
    }
    void values()
    {
        QFETCH(QByteArray, tag);
        QFETCH(QString, name);
        QFETCH(QString, value);
        TID3v2 reader;
        QVERIFY(ReadBytes(reader, tag + kAudio));
        QVERIFY(reader.Exists);
        QCOMPARE(field(reader, name), value);
    }

    void sizeAndDamage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("title");

        // Ten header bytes, the encoding byte and one letter make 12.
        const QByteArray title = ID3v2Frame(3, "TIT2", latin("T"));
        const QByteArray tag = ID3v2Tag(3, title, 0, 100);
        // Shortens the rows where the read succeeds and a tag is found, so that size and title
        // alone differ. The rows without a tag are written out in full.
        const auto row
            = [](const char* Name, const QByteArray& Tag, const QByteArray& After, qint64 Size, const char* Title) {
                  QTest::newRow(Name) << Tag + After << true << true << Size << QString::fromLatin1(Title);
              };
        QTest::newRow("empty") << QByteArray() << false << false << qint64(0) << "";
        // One byte short of the ten-byte tag header, so the read fails although the marker is
        // there.
        QTest::newRow("9 bytes") << QByteArray("ID3\3\0\0\0\0\0", 9) << false << false << qint64(0) << "";
        QTest::newRow("no tag") << kAudio << true << false << qint64(0) << "";
        row("tag and padding", tag, kAudio, tag.size(), "T");
        row("tag filling the file", tag, {}, tag.size(), "T");
        // 7F 7F 7F 7F is the largest sync-safe size, 268435455. A tag that cannot fit in the file
        // is reported with size 0 and its frames are not read, yet Exists stays true.
        row("size 2^28 - 1 beyond the file", QByteArray("ID3\3\0\0\x7F\x7F\x7F\x7F", 10) + title, kAudio, 0, "");
        row("size bytes with top bits", QByteArray("ID3\3\0\0\xFF\xFF\xFF\xFF", 10) + title, kAudio, 0, "");
        // Overwrites the four size bytes behind the album frame's identifier. The tag keeps its
        // true length, and the title in front of the bad frame must survive.
        const QByteArray pastEnd
            = ID3v2Tag(3, title + ID3v2Frame(3, "TALB", latin("x")).replace(4, 4, "\x7F\xFF\xFF\xFF"));
        row("frame size past the end", pastEnd, {}, pastEnd.size(), "T");
        // A bare frame header with the largest 32-bit size. Adding the ten header bytes in 32 bits
        // would wrap round to 9 and look harmless, so the bounds check must not overflow.
        const QByteArray allOnes
            = ID3v2Tag(4, ID3v2Frame(4, "TIT2", latin("T")) + QByteArray("TALB\xFF\xFF\xFF\xFF\0\0", 10));
        row("frame size 0xFFFFFFFF after the title", allOnes, kAudio, allOnes.size(), "T");
        // The first frame has a believable size of 1, but its identifier starts with byte 1. The
        // walk stops there and does not step on to the title.
        const QByteArray garbage = ID3v2Tag(3, QByteArray("\x01XYZ\0\0\0\1\0\0x", 11) + title);
        row("garbage identifier ends frames", garbage, kAudio, garbage.size(), "");
        // The frames of an unknown version are left alone, but the size, 12 + 10 = 22, is still
        // given.
        row("version 5 unread", ID3v2Tag(5, title), kAudio, title.size() + 10, "");
        // Whole-tag unsynchronisation loads the tag; a tag of 0xFF bytes gives no frames.
        const QByteArray unsync = QByteArray("ID3\3\x80\0\0\0\1\0", 10) + QByteArray(128, '\xFF');
        // The size bytes 00 00 01 00 mean 128, so the tag is 138 bytes long with its header. That
        // size is the one in the file, not the shorter one after the zeros are taken out.
        row("unsync tag of 0xFF bytes", unsync, kAudio, unsync.size(), "");
    }
    void sizeAndDamage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        QFETCH(bool, exists);
        QFETCH(qint64, size);
        QFETCH(QString, title);
        TID3v2 reader;
        QCOMPARE(ReadBytes(reader, bytes), result);
        QCOMPARE(reader.Exists, exists);
        QCOMPARE(reader.Size, size);
        QCOMPARE(reader.Title, title);
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("differs"); // column=value where the other tool reads otherwise
        for (const char* f : { "mp3_cbr64_id3v23_only.mp3", "mp3_id3v22.mp3", "mp3_id3v24_exthdr_utf8.mp3",
                 "mp3_id3v24_unsync_exthdr.mp3", "mp3_vbri_header.mp3", "mp3_mpeg2_22khz.mp3" })
            QTest::newRow(f) << QString::fromLatin1(f) << QString();
        // The other tool rejects this comment frame's byte-order mark; the text is what LAME was given.
        QTest::newRow("mp3_vbr_lame_xing_id3v1v2.mp3") << "mp3_vbr_lame_xing_id3v1v2.mp3"
                                                       << "comment=lame vbr";
        // Its year frame is UTF-8 and its plain comment comes before three described ones.
        QTest::newRow("mp3_id3v1v2_combined.mp3") << "mp3_id3v1v2_combined.mp3"
                                                  << "";
        // eyeD3 stored the year as a release time (TDRL), which is not a year frame here.
        QTest::newRow("mp3_mpeg25_8khz.mp3") << "mp3_mpeg25_8khz.mp3"
                                             << "date=";
    }
    // Against what another tool read; the year is the first four characters of its date.
    void realFiles()
    {
        QFETCH(QString, file);
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared fixtures absent");
        QFETCH(QString, differs);
        // A copy, so that the row's correction can be written into it.
        auto row = manifest.value(file);
        // Replaces one manifest column: "date=" sets the date to an empty text, so an empty year
        // is then expected.
        if (!differs.isEmpty())
            row[differs.section('=', 0, 0)] = differs.section('=', 1);
        TID3v2 tag;
        QVERIFY(tag.Read(AudioFixture(file)));
        QVERIFY(tag.Exists);
        QCOMPARE(tag.Title, row["title"]);
        QCOMPARE(tag.Artist, row["artist"]);
        QCOMPARE(tag.Album, row["album"]);
        QCOMPARE(tag.Year, row["date"].left(4));
        QCOMPARE(tag.Genre, row["genre"]);
        // Compares the track as text, so a form such as "3/12" would be kept where the numeric
        // Track drops the total.
        QCOMPARE(tag.TrackString, row["track"]);
        QCOMPARE(tag.Comment, row["comment"]);
    }
};

QTEST_GUILESS_MAIN(TestID3v2)
#include "tst_kx_tagID3v2.moc"
