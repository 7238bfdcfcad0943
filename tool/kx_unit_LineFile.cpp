// kx_unit_LineFile.cpp: reading and writing language files
#include "kx_unit_LineFile.h"
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace Verbatrix {

namespace {

    // Language files hold a few thousand lines; the cap keeps a wrong file from filling memory.
    constexpr qint64 kMaxLineFileBytes = 64 * 1024 * 1024;

    // Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five undefined places keep their code.
    constexpr char16_t kCp1252From80[32] = { 0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030,
        0x160, 0x2039, 0x152, 0x8D, 0x17D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x2DC,
        0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178 };

    QString DecodeFileText(const QByteArray& Bytes)
    {
        QStringDecoder utf8(QStringDecoder::Utf8); // drops a leading byte order mark
        QString text = utf8(Bytes);
        if (!utf8.hasError())
            return text;
        text = QString::fromLatin1(Bytes);
        for (QChar& c : text) {
            if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
                c = QChar(kCp1252From80[c.unicode() - 0x80]);
        }
        return text;
    }

    QString FileError(const QString& Verb, const QString& Path, const QString& Reason)
    {
        return QStringLiteral("Cannot %1 \"%2\": %3").arg(Verb, Path, Reason);
    }

} // namespace

bool ReadLineFile(const QString& Path, QStringList& Lines, QString& Error)
{
    if (Path.isEmpty()) { // QFile would also warn on the console
        Error = FileError("open", Path, "no file name given");
        return false;
    }
    if (QFileInfo(Path).isDir()) {
        Error = FileError("open", Path, "it is a folder");
        return false;
    }
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = FileError("open", Path, file.errorString());
        return false;
    }
    // Devices report no size, so the bytes read are checked too.
    const QByteArray bytes = file.size() > kMaxLineFileBytes ? QByteArray() : file.read(kMaxLineFileBytes + 1);
    if (file.size() > kMaxLineFileBytes || bytes.size() > kMaxLineFileBytes) {
        Error = FileError("read", Path, QStringLiteral("larger than %1 MB").arg(kMaxLineFileBytes >> 20));
        return false;
    }
    if (file.error() != QFile::NoError) {
        Error = FileError("read", Path, file.errorString());
        return false;
    }
    QString text = DecodeFileText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    Lines = text.split(u'\n');
    if (Lines.last().isEmpty())
        Lines.removeLast(); // the break that ends the last line opens no new one
    return true;
}

bool WriteLineFile(const QString& Path, const QStringList& Lines, QString& Error)
{
    QByteArray bytes;
    for (const QString& line : Lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly)) {
        Error = FileError("write", Path, file.errorString());
        return false;
    }
    file.write(bytes);
    if (!file.commit()) {
        Error = FileError("write", Path, file.errorString());
        return false;
    }
    return true;
}

} // namespace Verbatrix
