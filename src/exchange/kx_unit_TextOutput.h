// kx_unit_TextOutput.h: a text file written line by line through one buffer and replaced whole at the end
#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QStringView>

class TTextOutput
{
public:
    /// Throws EKavorex when the file cannot be created.
    explicit TTextOutput(const QString& FileName);
    TTextOutput(const TTextOutput&) = delete;
    TTextOutput& operator=(const TTextOutput&) = delete;

    /// Line and CR LF, as UTF-8. Throws EKavorex on a write error.
    void WriteLine(QStringView Line);
    /// A line already in UTF-8, and CR LF.
    void WriteLine(QByteArrayView Utf8Line);
    /// Replaces FileName with what was written. Throws EKavorex when that fails; without a
    /// Commit the file is left as it was.
    void Commit();

private:
    void endLine();
    void flush();

    QSaveFile m_file;
    QByteArray m_buffer;
};
