// kx_unit_Text8.h: 8-bit texts of files and tags: UTF-8, with a Windows-1252 fallback
#pragma once
#include <QByteArray>
#include <QString>

// UTF-8 when the bytes are valid UTF-8, else Windows-1252, so files made on Windows read.
QString DecodeText8(QByteArrayView Bytes);
// Texts are written as UTF-8.
QByteArray EncodeText8(const QString& Text);
// Text as EncodeText8 writes it, added to Bytes (no text of its own for each line of a file).
void AppendText8(QByteArray& Bytes, QStringView Text);
// ISO-8859-1 / Windows-1252 bytes (tag fields that declare an 8-bit code page).
QString DecodeWindows1252(QByteArrayView Bytes);
