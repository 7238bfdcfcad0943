// kx_mediaPdf.cpp: PDF metadata
#include "media/kx_mediaPdf.h"
#include <QFileInfo>
#include <QPdfDocument>

// Clears earlier values first, so a failed load leaves empty fields and zero pages; a path that is
// no regular file is turned away before Qt opens it.
bool TPdfInfo::Read(const QString& FileName)
{
    Reset();
    if (!QFileInfo(FileName).isFile())
        return false;
    QPdfDocument document;
    if (document.load(FileName) != QPdfDocument::Error::None)
        return false;
    Title = document.metaData(QPdfDocument::MetaDataField::Title).toString().trimmed();
    Author = document.metaData(QPdfDocument::MetaDataField::Author).toString().trimmed();
    Pages = document.pageCount();
    return true;
}
