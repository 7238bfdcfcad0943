// tst_kx_unit_TextInput.cpp: records of files larger than a block, in each encoding
#include "base/kx_unit_Error.h"
#include "exchange/kx_unit_TextInput.h"
#include <QTemporaryDir>
#include <QtTest>

class TestTextInput : public QObject
{
    Q_OBJECT
private slots:
    void encodings_data();
    void encodings();
    void missingFile();
};

namespace {

// Lines of several megabytes in all, each with characters of two, three and four UTF-8 bytes,
// so that blocks end inside characters; a qualified field holds a line break.
QStringList manyLines()
{
    QStringList lines;
    for (int i = 0; i < 40000; ++i)
        lines << QStringLiteral("CD%1,d\u00fcr\\,caf\u00e9 \u65e5\U0001F600 %2.txt,\"a\r\nb\",%3")
                     .arg(i % 7)
                     .arg(i)
                     .arg(QString(i % 13, u'x'));
    return lines;
}

QByteArray utf16(const QString& Text, bool LittleEndian)
{
    QByteArray bytes(LittleEndian ? "\xFF\xFE" : "\xFE\xFF");
    for (QChar c : Text) {
        const char low = char(c.unicode() & 0xFF);
        const char high = char(c.unicode() >> 8);
        bytes += LittleEndian ? low : high;
        bytes += LittleEndian ? high : low;
    }
    return bytes;
}

QStringList readAll(const QString& FileName)
{
    TTextInput input(FileName, QStringLiteral("\""));
    QStringList records;
    for (QStringView record; input.Next(record);)
        records << record.toString();
    return records;
}

} // namespace

void TestTextInput::encodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("records");
    const QStringList lines = manyLines();
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QTest::newRow("UTF-8") << text.toUtf8() << lines;
    QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + text.toUtf8() << lines;
    QTest::newRow("UTF-16 little endian") << utf16(text, true) << lines;
    QTest::newRow("UTF-16 big endian") << utf16(text, false) << lines;
    // One byte that is no UTF-8, past the first megabytes, makes the whole file Windows-1252.
    QByteArray windows = QByteArray("caf\xC3\xA9,x\r\n").repeated(300000) + "end\xE9\r\n";
    QStringList windowsLines;
    for (int i = 0; i < 300000; ++i)
        windowsLines << QStringLiteral("caf\u00c3\u00a9,x");
    windowsLines << QStringLiteral("end\u00e9");
    QTest::newRow("Windows-1252 found late") << windows << windowsLines;
    // A character cut by the end of the file: Windows-1252 without a mark, with one a
    // replacement character for each of its bytes, as when the file is decoded whole.
    QTest::newRow("cut at the end") << QByteArray("a\r\nb\xE6\x97") << QStringList { "a", "b\u00e6\u2014" };
    QTest::newRow("cut at the end, marked") << QByteArray("\xEF\xBB\xBF"
                                                          "a\r\nb\xE6\x97")
                                            << QStringList { "a", "b\uFFFD\uFFFD" };
    QTest::newRow("UTF-16 with an odd last byte")
        << utf16(QStringLiteral("a\nb"), true) + 'x' << QStringList { "a", "b\uFFFD" };
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestTextInput::encodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, records);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("in.txt"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    const QStringList read = readAll(name);
    QCOMPARE(read.size(), records.size());
    QCOMPARE(read, records);
}

void TestTextInput::missingFile()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(EKavorex, TTextInput(dir.filePath(QStringLiteral("none.txt")), QString()));
}

QTEST_GUILESS_MAIN(TestTextInput)
#include "tst_kx_unit_TextInput.moc"
