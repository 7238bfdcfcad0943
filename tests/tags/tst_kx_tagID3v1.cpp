// tst_kx_tagID3v1.cpp: the ID3v1 block reader
#include "kx_testAudio.h"
#include "tags/kx_tagID3v1.h"
#include <QTest>

// Checks the reader of the 128-byte block at the end of a file. The rows of block_data() build
// blocks with ID3v1Block() and keep three answers apart: whether the read worked, whether a block
// exists, and whether it is version 1 or 2, where 2 means that the comment gave up its last bytes
// to a track number. allFields() and realFiles() reuse one reader object, so they also show that a
// new read clears what the last one left.
class TestID3v1 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void block_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("genre");

        // Audio in front proves that the block is found from the end of the file.
        const QByteArray audio(300, 'x');
        QTest::newRow("empty file") << QByteArray() << false << false << 1 << ""
                                    << "" << 0 << "";
        // One byte short of a block, so the read itself fails; the longer file without a marker
        // reads well and just has no tag.
        QTest::newRow("127 bytes") << QByteArray(127, 'T') << false << false << 1 << ""
                                   << "" << 0 << "";
        QTest::newRow("no TAG") << audio << true << false << 1 << ""
                                << "" << 0 << "";
        QTest::newRow("v1.1 track 5") << audio + ID3v1Block("Song", "A", "B", "1999", "Note", 5, 17) << true << true
                                      << 2 << "Song"
                                      << "Note" << 5 << "Rock";
        // A full 30-byte comment has text in its last two bytes, so the final 'd' must stay text
        // and not become track 100. Genre 147 still has a name, while 148 in the next row has
        // none.
        QByteArray v10 = ID3v1Block("Song", "A", "B", "1999", QByteArray(29, 'c') + 'd', 0, 147);
        QTest::newRow("v1.0 comment takes 30 bytes")
            << audio + v10 << true << true << 1 << "Song" << QString(29, 'c') + 'd' << 0 << "Synthpop";
        QTest::newRow("padding goes, leading blanks stay")
            << ID3v1Block("  Padded   ", "", "", "", "", 0, 148) << true << true << 1 << "  Padded"
            << "" << 0 << "";
        // The text ends at the first NUL, so what an earlier, longer title left behind is not
        // shown.
        QTest::newRow("junk after NUL") << ID3v1Block(QByteArray("Short\0OldJunk", 13), "", "", "", "", 0, 255) << true
                                        << true << 1 << "Short"
                                        << "" << 0 << "";
        QByteArray blanks = ID3v1Block("T", "", "", "", "", 0, 0);
        // The comment starts at 3 + 30 + 30 + 30 + 4 = 97. A blank in its 29th byte counts like a
        // zero there, so the 30th, '9', is read as track 57 and the blank comment is trimmed to
        // nothing.
        blanks.replace(97, 30, QByteArray(28, ' ') + " 9");
        QTest::newRow("v1.1 by blank rule") << blanks << true << true << 2 << "T"
                                            << "" << int('9') << "Blues";
        QTest::newRow("Windows-1252 text") << ID3v1Block("Caf\xe9", "", "", "", "", 0, 0) << true << true << 1
                                           << QString::fromUtf8("Café") << "" << 0 << "Blues";
    }
    void block()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, result);
        QFETCH(bool, exists);
        QFETCH(int, version);
        QFETCH(QString, title);
        QFETCH(QString, comment);
        QFETCH(int, track);
        QFETCH(QString, genre);
        TID3v1 tag;
        QCOMPARE(ReadBytes(tag, bytes), result);
        QCOMPARE(tag.Exists, exists);
        QCOMPARE(int(tag.VersionID), version);
        QCOMPARE(tag.Title, title);
        QCOMPARE(tag.Comment, comment);
        QCOMPARE(int(tag.Track), track);
        QCOMPARE(tag.GenreName(), genre);
    }

    void allFields()
    {
        TID3v1 tag;
        QVERIFY(ReadBytes(tag, ID3v1Block("Title", "Artist", "Album", "2001", "c", 3, 13)));
        QCOMPARE(QStringList({ tag.Title, tag.Artist, tag.Album, tag.Year }),
            QStringList({ "Title", "Artist", "Album", "2001" }));
        QCOMPARE(tag.GenreID, uint8_t(13));
        QVERIFY(!tag.Read(QStringLiteral("/nonexistent/file.mp3")));
        QCOMPARE(tag.GenreID, uint8_t(255)); // reset state after a failed read
    }

    void realFiles()
    {
        const auto manifest = AudioManifest();
        if (manifest.isEmpty())
            QSKIP("shared fixtures absent");
        const auto row = manifest.value("mp3_cbr32_id3v1_only.mp3");
        TID3v1 tag;
        QVERIFY(tag.Read(AudioFixture("mp3_cbr32_id3v1_only.mp3")));
        QCOMPARE(tag.Title, row["title"]);
        QCOMPARE(tag.Artist, row["artist"]);
        QCOMPARE(tag.Album, row["album"]);
        QCOMPARE(tag.Year, row["date"]);
        QCOMPARE(tag.GenreName(), row["genre"]);
        QCOMPARE(QString::number(tag.Track), row["track"]);
        QCOMPARE(tag.Comment, row["comment"]);
        // The read succeeds on a file without the block, and Exists must fall back to false after
        // the read above set it.
        QVERIFY(tag.Read(AudioFixture("mp3_cbr64_id3v23_only.mp3")));
        QVERIFY(!tag.Exists);
    }
};

QTEST_GUILESS_MAIN(TestID3v1)
#include "tst_kx_tagID3v1.moc"
