// tst_kx_tagAPEtag.cpp: the APE tag reader and its UTF-8 decoding
#include "kx_testAudio.h"
#include "tags/kx_tagAPEtag.h"
#include <QTest>

namespace {
// Longer than the 128 bytes the reader needs, so a file of this alone reads well but has no tag.
// Its size is also the offset of the first tag item, which the damaged rows below rely on.
const QByteArray kAudio(300, '\x22');
}

// Checks TAPEtag on tags appended to filler audio, DecodeUTF8 by itself, and real files against
// the shared manifest. The return value of a read and Exists are separate results: a file without
// a tag reads successfully with Exists false, and a damaged tag keeps Exists true even when no
// field could be filled.
class TestAPEtag : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tag_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("track");

        const QByteArray v2 = APETag(2000, { { "Title", "T\xc3\xa9" }, { "Track", "7/12" }, { "Comment", "c" } });
        const QByteArray v1 = APETag(1000, { { "TITLE", "T\xe9" }, { "track", "300" } });
        const QByteArray v1Block = ID3v1Block("v1", "", "", "", "", 0, 0);
        QTest::newRow("shorter than 128 bytes") << QByteArray(100, 'x') << false << false << ""
                                                << "" << 0;
        QTest::newRow("no tag") << kAudio << true << false << ""
                                << "" << 0;
        QTest::newRow("only ID3v1") << kAudio + v1Block << true << false << ""
                                    << "" << 0;
        QTest::newRow("version 2 UTF-8, track 7/12")
            << kAudio + v2 << true << true << QString::fromUtf8("Té") << "c" << 7;
        // The footer is not at the end of the file here; it has to be looked for in front of the
        // 128-byte ID3v1 block.
        QTest::newRow("version 2 before ID3v1")
            << kAudio + v2 + v1Block << true << true << QString::fromUtf8("Té") << "c" << 7;
        // Version 1 text is one byte per character, so E9 alone is é. The track keeps its low 8
        // bits: 300 - 256 = 44.
        QTest::newRow("version 1 8-bit, keys any case, track 300 kept to 8 bits")
            << kAudio + v1 << true << true << QString::fromUtf8("Té") << "" << 44;
        QTest::newRow("later item wins") << kAudio + APETag(2000, { { "Title", "a" }, { "TITLE", "b" } }) << true
                                         << true << "b"
                                         << "" << 0;
        // Both the key and the value are trimmed, the value of zero bytes as well as spaces; the
        // length 6 keeps those zeros in the literal.
        QTest::newRow("padding trimmed") << kAudio + APETag(2000, { { " Title ", QByteArray("  x \0\0", 6) } }) << true
                                         << true << "x"
                                         << "" << 0;
        // Long values keep their first 250 bytes and the next item is still found.
        QTest::newRow("300-byte value") << kAudio
                + APETag(2000, { { "Comment", QByteArray(300, 'm') }, { "Title", "after" } })
                                        << true << true << "after" << QString(250, 'm') << 0;
        // Exactly at the limit, so nothing is cut.
        QTest::newRow("250-byte value") << kAudio + APETag(2000, { { "Comment", QByteArray(250, 'm') } }) << true
                                        << true << "" << QString(250, 'm') << 0;
        // The value has 249 + 2 = 251 bytes. The limit of 250 leaves the first byte of the é alone
        // at the end, and decoding stops before it, which gives 249 characters.
        QTest::newRow("cut inside a UTF-8 character")
            << kAudio + APETag(2000, { { "Comment", QByteArray(249, 'm') + "\xc3\xa9" } }) << true << true << ""
            << QString(249, 'm') << 0;

        QByteArray hostileSize = kAudio + v2;
        // The footer is the last 32 bytes of the file; the tag size lies at its offset 12, which
        // is 20 bytes from the end, and the item count 4 bytes later. With this size no item can
        // be located, so the fields stay empty.
        hostileSize.replace(hostileSize.size() - 20, 4, "\xFF\xFF\xFF\x7F"); // tag size far beyond the file
        QTest::newRow("tag size beyond the file") << hostileSize << true << true << ""
                                                  << "" << 0;
        QByteArray hostileCount = kAudio + v2;
        // The count must not drive the loop by itself: the real items are still read, and reading
        // ends with the tag.
        hostileCount.replace(hostileCount.size() - 16, 4, "\xFF\xFF\xFF\xFF"); // item count
        QTest::newRow("item count 0xFFFFFFFF") << hostileCount << true << true << QString::fromUtf8("Té") << "c" << 7;
        QByteArray hostileValue = kAudio + v2;
        // The items start right after the audio, and each begins with its value size. Since that
        // size leads to the next item, a bad one in the first item loses the comment and track
        // behind it too.
        hostileValue.replace(kAudio.size(), 4, "\xFF\xFF\xFF\xFF"); // first value size
        QTest::newRow("value size 0xFFFFFFFF") << hostileValue << true << true << ""
                                               << "" << 0;
        // A 300-character key fills no field, and the tag still counts as present.
        QByteArray noKeyEnd = kAudio + APETag(2000, { { QByteArray(300, 'k'), "v" } });
        QTest::newRow("key without terminator") << noKeyEnd << true << true << ""
                                                << "" << 0;
    }
    void tag()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        QFETCH(bool, exists);
        QFETCH(QString, title);
        QFETCH(QString, comment);
        QFETCH(int, track);
        TAPEtag ape;
        QCOMPARE(ReadBytes(ape, bytes), result);
        QCOMPARE(ape.Exists, exists);
        QCOMPARE(ape.Title, title);
        QCOMPARE(ape.Comment, comment);
        QCOMPARE(int(ape.Track), track);
    }

    void footerValues()
    {
        TAPEtag ape;
        // Other is a key without a field of its own; it has to be passed over without disturbing
        // the rest.
        const QByteArray tag = APETag(2000,
            { { "Artist", "A" }, { "Album", "B" }, { "Year", "2009" }, { "Genre", "Rock" }, { "Copyright", "C" },
                { "Other", "x" } });
        QVERIFY(ReadBytes(ape, kAudio + tag));
        QCOMPARE(ape.Version, 2000);
        // Size covers the whole tag with its footer, not just the items.
        QCOMPARE(ape.Size, int(tag.size()));
        QCOMPARE(QStringList({ ape.Artist, ape.Album, ape.Year, ape.Genre, ape.Copyright }),
            QStringList({ "A", "B", "2009", "Rock", "C" }));
    }

    void utf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("abc") << "abc";
        QTest::newRow("two and three bytes") << QByteArray("\xc3\xa9\xe7\x88\xb6") << QString::fromUtf8("é父");
        // The note lies outside the 16-bit range, so it must become a surrogate pair: two QChar
        // units after the a.
        QTest::newRow("four bytes") << QByteArray("a\xf0\x9f\x8e\xb5") << QString::fromUtf8("a🎵");
        // Decoding keeps the text before the first bad sequence and drops the rest, even the valid
        // cd; no replacement character is put in.
        QTest::newRow("stops at a bad continuation") << QByteArray("ab\xc3(cd") << "ab";
        // The literal is split because c and d are hex digits and would otherwise be read as part
        // of the \x80 escape.
        QTest::newRow("stops at a lone continuation") << QByteArray("ab\x80"
                                                                    "cd")
                                                      << "ab";
        QTest::newRow("stops at a cut sequence") << QByteArray("ab\xe7\x88") << "ab";
    }
    void utf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeUTF8(bytes), text);
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("version");
        QTest::newRow("ape_monkeys_apev2.ape") << "ape_monkeys_apev2.ape" << 2000;
        QTest::newRow("mp3_apev2_and_id3v1.mp3") << "mp3_apev2_and_id3v1.mp3" << 2000;
        QTest::newRow("wv_lossless_apev2.wv") << "wv_lossless_apev2.wv" << 2000;
    }
    void realFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, version);
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared fixtures absent");
        const auto row = manifest.value(file);
        TAPEtag ape;
        QVERIFY(ape.Read(AudioFixture(file)));
        QVERIFY(ape.Exists);
        QCOMPARE(ape.Version, version);
        QCOMPARE(ape.Title, row["title"]);
        QCOMPARE(ape.Artist, row["artist"]);
        QCOMPARE(ape.Album, row["album"]);
        QCOMPARE(ape.Year, row["date"]);
        QCOMPARE(ape.Genre, row["genre"]);
        QCOMPARE(ape.Comment, row["comment"]);
        // Track 0 means no track and is compared as the empty text of the manifest.
        QCOMPARE(ape.Track ? QString::number(ape.Track) : QString(), row["track"]);
    }

    // The other tool reads no APE tag of an MP3 file; the values are the ones written into them.
    void realTagsOfMp3()
    {
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared fixtures absent");
        // Both files go through one reader, so the second read must replace the version and texts
        // of the first.
        TAPEtag ape;
        QVERIFY(ape.Read(AudioFixture("mp3_apev2_tag.mp3")));
        QCOMPARE(ape.Version, 2000);
        QCOMPARE(ape.Title, "Title");
        QVERIFY(ape.Read(AudioFixture("mp3_apev1_tag.mp3")));
        QCOMPARE(ape.Version, 1000);
        QCOMPARE(QStringList({ ape.Title, ape.Artist, ape.Album, ape.Year, ape.Genre, ape.Comment }),
            QStringList(
                { "APEv1 Tone", "Old APE Writer", "APE v1 Album", "1998", "Ambient", "APE tag version 1.000" }));
        // The cast gives QCOMPARE two operands of the same type.
        QCOMPARE(ape.Track, uint8_t(2));
    }
};

QTEST_GUILESS_MAIN(TestAPEtag)
#include "tst_kx_tagAPEtag.moc"
