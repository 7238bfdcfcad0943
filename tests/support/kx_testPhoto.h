// kx_testPhoto.h: JPEG and PNG pictures made at test time, with EXIF blocks written here byte by byte
#pragma once
#include <QByteArray>
#include <QColor>
#include <QString>

/// What the EXIF block of a test photo holds; zero or empty fields are left out.
struct TTestExif
{
    QString Make;
    QString Model;
    QString Lens;
    QString DateTimeOriginal; // "yyyy:MM:dd HH:mm:ss"
    int Orientation = 0;
    quint32 ExposureDenominator = 0; // 1/N seconds
    quint32 FNumberTenths = 0;
    int ISO = 0;
    quint32 FocalLengthMM = 0;
    bool HasLocation = false;
    double Latitude = 0; // signed decimal degrees
    double Longitude = 0;
    QByteArray Thumbnail; // a JPEG for IFD1
};

/// A picture split in two: the left half Left, the right half Right, so that a turned or
/// mirrored copy shows which way it went.
QByteArray TestPicture(int Width, int Height, const char* Format, QColor Left = Qt::red, QColor Right = Qt::blue);
/// Jpeg with an APP1 EXIF block holding Exif, right after its start marker.
QByteArray WithExif(const QByteArray& Jpeg, const TTestExif& Exif);
/// Writes Bytes to Path; fails the test program when it cannot.
void WriteTestFile(const QString& Path, const QByteArray& Bytes);
