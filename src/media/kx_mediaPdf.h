// kx_mediaPdf.h: title, author and page count of a PDF document, read with Qt PDF
#pragma once
#include <QString>

class TPdfInfo final
{
public:
    /// Never throws. False when the path is not a regular file or the document cannot be
    /// opened (damaged, or locked by a password).
    bool Read(const QString& FileName);
    void Reset() { *this = TPdfInfo(); }

    QString Title;
    QString Author;
    int Pages = 0;
};
