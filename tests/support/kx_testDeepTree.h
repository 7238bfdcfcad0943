// kx_testDeepTree.h: folder chains deeper than PATH_MAX, made and removed relative to descriptors
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

/// Removes a folder tree when it goes out of scope; QDir cannot remove one this deep.
struct TDeepTreeRemover
{
    QString Path;
    ~TDeepTreeRemover();
};

/// Below the existing folder Top, makes at each of Depth levels the folders Level in their
/// order and goes down into Link (one of them); the deepest folder gets the file FileName
/// holding Content. False when a step fails.
bool MakeFolderChain(const QString& Top, int Depth, const QList<QByteArray>& Level, const QByteArray& Link,
    const char* FileName, const QByteArray& Content);
