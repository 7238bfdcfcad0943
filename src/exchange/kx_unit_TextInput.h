// kx_unit_TextInput.h: the records of a text file, read and decoded block by block
#pragma once
#include "exchange/kx_unit_TextRecords.h"
#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

/// A byte order mark names the encoding; without one the file is UTF-8 when all of it is valid
/// UTF-8 (a first pass checks that), else Windows-1252. Only a block of the file and the
/// record being read are held in memory.
class TTextInput
{
public:
    /// Throws EKavorex ("errFNF") when the file cannot be opened.
    TTextInput(const QString& FileName, const QString& Qualifier);
    TTextInput(const TTextInput&) = delete;
    TTextInput& operator=(const TTextInput&) = delete;

    /// The next record, valid until the next call; false at the end. Throws EKavorex on a
    /// read error.
    bool Next(QStringView& Record);

private:
    bool validUtf8();
    QByteArray readBlock();
    qsizetype wholeCharacters(QByteArrayView Bytes) const;
    void decodeNextBlock();

    QFile m_file;
    TRecordSplitter m_records;
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    bool m_windows1252 = false;
    QStringDecoder m_decoder;
    QByteArray m_pending; // the start of a character that the next block completes
    bool m_end = false;
};
