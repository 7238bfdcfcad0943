// tst_kx_unit_Checksum.cpp: the checksum line of an entry's tag record: what is trusted and what is not
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include <QTest>

// Checks how a checksum is read from text and kept as one "checksum=" line among an entry's tags.
// The first test sends texts through ParseChecksum and expects either the same text back or an
// empty checksum. The second takes a single entry through the states Absent, Malformed, Present
// and Absent again, so its steps depend on their order.
class TestChecksum : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void entryLine();
};

void TestChecksum::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // 32 digits, the 128 bits that xxh3-128 needs; crc32 takes 8. The rows below show that the
    // count must match exactly.
    const QString digits = QStringLiteral("0123456789abcdeffedcba9876543210");
    QTest::newRow("xxh3-128") << QStringLiteral("xxh3-128:") + digits << true;
    QTest::newRow("crc32") << QStringLiteral("crc32:00ff10a0") << true;
    // Lower case is the one accepted spelling, which lets an accepted text be written back
    // unchanged.
    QTest::newRow("upper-case digits") << QStringLiteral("xxh3-128:") + digits.toUpper() << false;
    QTest::newRow("one digit short") << QStringLiteral("xxh3-128:") + digits.chopped(1) << false;
    QTest::newRow("one digit more") << QStringLiteral("crc32:00ff10a00") << false;
    QTest::newRow("not hex") << QStringLiteral("crc32:00ff10ag") << false;
    QTest::newRow("unknown kind") << QStringLiteral("md5:") + digits << false;
    QTest::newRow("prefix only") << QStringLiteral("xxh3-128:") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blank inside") << QStringLiteral("crc32: 0ff10a0") << false;
}

void TestChecksum::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const TChecksum sum = ParseChecksum(text);
    QCOMPARE(sum.Kind != TChecksumKind::None, valid);
    if (valid)
        QCOMPARE(sum.Text(), text); // read and written the same way
    else
        QCOMPARE(sum, TChecksum {});
}

void TestChecksum::entryLine()
{
    TLibFolderItem entry;
    QCOMPARE(ReadEntryChecksum(entry).State, TChecksumState::Absent);
    // The key is there but "xyz" is no crc32 value, so the state is Malformed; Absent is kept for
    // entries without such a line.
    EntryTags(entry).Items = QStringList { QStringLiteral("Artist=A"), QStringLiteral("checksum=crc32:xyz") };
    QCOMPARE(ReadEntryChecksum(entry).State, TChecksumState::Malformed);

    // Setting replaces the line of any spelling of the key, keeping the other tags.
    const TChecksum sum = TChecksum::Xxh3(0x0102030405060708ull, 0xa0b0c0d0e0f00010ull);
    // The malformed line from above is replaced, not joined by a second one. The first argument is
    // written first and leading zeros are kept, so 0x01... comes out as "01...".
    SetEntryChecksum(entry, sum, nullptr);
    QCOMPARE(entry.Tags()->Items,
        (QStringList {
            QStringLiteral("Artist=A"), QStringLiteral("checksum=xxh3-128:0102030405060708a0b0c0d0e0f00010") }));
    const TEntryChecksum read = ReadEntryChecksum(entry);
    QCOMPARE(read.State, TChecksumState::Present);
    QCOMPARE(read.Value, sum);

    RemoveEntryChecksum(entry);
    QCOMPARE(entry.Tags()->Items, QStringList { QStringLiteral("Artist=A") });
    // A key that only starts like it is another tag.
    entry.Tags()->Items << QStringLiteral("Checksums=crc32:00000001");
    // "Checksums" has one letter more than the key, so its well-formed crc32 value must not be
    // picked up.
    QCOMPARE(ReadEntryChecksum(entry).State, TChecksumState::Absent);
}

QTEST_GUILESS_MAIN(TestChecksum)
#include "tst_kx_unit_Checksum.moc"
