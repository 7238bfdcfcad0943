// tst_kx_gui_Shell.cpp: the desktop shell service: type icons from the theme, icons from picture files
#include "gui/platform/kx_gui_Shell.h"
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// An .ico holding Count 16x16 32-bit images, as icon editors write them.
QByteArray IcoFile(int Count)
{
    // One side length serves both directions, so pixel data, mask and the directory entries in the
    // loop below all describe the same square image.
    constexpr int kSide = 16;
    // Comes to 40 + 1024 + 64 = 1128 bytes. A mask row needs 16 bits but is padded to 4 bytes,
    // hence kSide * 4 for 16 rows.
    constexpr int kImageBytes = 40 + kSide * kSide * 4 + kSide * 4; // header, pixels, AND mask
    QByteArray out;
    // The parameter is a copy, so it can be overwritten with its little-endian form and its own
    // bytes appended; the file comes out the same on any host.
    auto put16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
    auto put32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    put16(0);
    put16(1);
    put16(quint16(Count));
    for (int i = 0; i < Count; ++i) {
        out.append(char(kSide)).append(char(kSide)).append('\0').append('\0');
        put16(1);
        put16(32);
        put32(kImageBytes);
        // Image data starts after the 6-byte header and one 16-byte entry per image. With Count 3
        // the offsets are 54, 1182 and 2310.
        put32(quint32(6 + 16 * Count + i * kImageBytes));
    }
    for (int i = 0; i < Count; ++i) {
        put32(40);
        put32(kSide);
        put32(kSide * 2); // colour and mask halves
        put16(1);
        put16(32);
        for (int k = 0; k < 6; ++k)
            put32(0);
        // Pixels are stored blue, green, red, alpha. Only blue changes with the index (0, 40, 80),
        // which lets a test tell which image was loaded.
        for (int p = 0; p < kSide * kSide; ++p)
            out.append(char(40 * i)).append('\x80').append('\x20').append('\xff');
        out.append(QByteArray(kSide * 4, '\0'));
    }
    return out;
}

bool WriteFile(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    // A short write counts as failure, and a file that can't be opened is never written to. The
    // destructor closes the file before the caller reads it back.
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size();
}

} // namespace

class TestGuiShell : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typeIconsComeFromTheThemeOncePerType();
    void iconsFromPictureFiles();
    void handlesOfOtherServicesShowNothing();

private:
    QTemporaryDir m_dir;
    // Holds the service that was installed before these tests, from initTestCase until
    // cleanupTestCase puts it back.
    std::unique_ptr<TShellService> m_previous;
};

void TestGuiShell::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A private icon theme with one type icon, so the result does not depend on the machine.
    QDir themes(m_dir.path());
    // Creates the whole chain of folders, so index.theme and the picture below can be written
    // without further steps.
    QVERIFY(themes.mkpath("kxtest/16x16/mimetypes"));
    QVERIFY(WriteFile(themes.filePath("kxtest/index.theme"),
        "[Icon Theme]\nName=kxtest\nDirectories=16x16/mimetypes\n\n[16x16/mimetypes]\nSize=16\nType=Fixed\n"));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(themes.filePath("kxtest/16x16/mimetypes/text-plain.png")));
    QIcon::setThemeSearchPaths({ m_dir.path() });
    QIcon::setThemeName("kxtest");
    // The fallback is the same theme, so a type missing here, such as mp3, isn't found in some
    // other installed theme.
    QIcon::setFallbackThemeName("kxtest");
    m_previous = SetShell(std::make_unique<TGuiShellService>());
}

void TestGuiShell::cleanupTestCase()
{
    SetShell(std::move(m_previous));
}

void TestGuiShell::typeIconsComeFromTheThemeOncePerType()
{
    TIconHandle text = FileTypeIcon("notes.txt");
    QVERIFY(text != NoIcon);
    // The path doesn't exist and the extension is in capitals, so the lookup has to work from the
    // name alone and ignore case.
    QCOMPARE(FileTypeIcon("/nowhere/OTHER.TXT"), text); // same type, no new icon
    QVERIFY(!ShellIconPicture(text).isNull());
    QCOMPARE(FileTypeIcon("song.mp3"), NoIcon); // the theme has no icon for it
    TIconHandle generic = ShellIcon(0);
    // The generic icon needs a handle of its own; sharing the text handle would make unknown and
    // text files look alike.
    QVERIFY(generic != NoIcon && generic != text);
    QCOMPARE(ShellIcon(0), generic);
    QCOMPARE(ShellIcon(1), NoIcon);
}

void TestGuiShell::iconsFromPictureFiles()
{
    QString ico = m_dir.filePath("three.ico");
    QVERIFY(WriteFile(ico, IcoFile(3)));
    QList<TIconHandle> handles;
    for (int i = 0; i < 4; ++i)
        handles.append(IconFromFile(ico, i));
    QVERIFY(handles[0] != NoIcon && handles[1] != NoIcon && handles[2] != NoIcon);
    QCOMPARE(handles[3], NoIcon); // a file with three icons gives exactly three
    QVERIFY(handles[0] != handles[1] && handles[1] != handles[2]);
    // Index 2 was written with blue 40 * 2 = 80, green 0x80 and red 0x20, so this colour proves
    // that the third image was picked and its channels were read in the right order.
    QCOMPARE(ShellIconPicture(handles[2]).pixmap(16).toImage().pixelColor(4, 4), QColor(0x20, 0x80, 80));

    QString png = m_dir.filePath("one.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(png));
    QVERIFY(IconFromFile(png, 0) != NoIcon);
    // A plain picture holds one image, so just index 0 is valid; 1 and -1 lie on either side of
    // the range.
    QCOMPARE(IconFromFile(png, 1), NoIcon);
    QCOMPARE(IconFromFile(png, -1), NoIcon);
    QCOMPARE(IconFromFile(m_dir.filePath("missing.ico"), 0), NoIcon);
    // 30 bytes hold the 6-byte header, the first 16-byte entry and half of the second. The header
    // still promises two images, but no image data follows.
    QVERIFY(WriteFile(m_dir.filePath("broken.ico"), IcoFile(2).left(30)));
    QCOMPARE(IconFromFile(m_dir.filePath("broken.ico"), 0), NoIcon);
}

void TestGuiShell::handlesOfOtherServicesShowNothing()
{
    QVERIFY(ShellIconPicture(NoIcon).isNull());
    QVERIFY(ShellIconPicture(100000).isNull());
    // SetShell hands back the service it replaces. It is kept here so that the same object, with
    // the handles it gave out, can be installed again at the end.
    std::unique_ptr<TShellService> gui = SetShell(nullptr); // the headless default
    QCOMPARE(FileTypeIcon("notes.txt"), NoIcon);
    QVERIFY(ShellIconPicture(1).isNull());
    SetShell(std::move(gui));
}

QTEST_MAIN(TestGuiShell)
#include "tst_kx_gui_Shell.moc"
