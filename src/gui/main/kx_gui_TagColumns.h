// kx_gui_TagColumns.h: tag keys as columns of the file list: their texts and their order
#pragma once
#include <QString>
#include <QStringList>

class TLibFolderItem;
class TStringList;

/// The keys the audio readers fill, offered as columns even before a library has met them.
const QStringList& CommonTagKeys();
/// The keys offered in the header menu: the common ones, then the other keys of Captions.
QStringList OfferedTagKeys(const TStringList& Captions);
/// What a tag column and the header menu call Key: the user's caption from Captions where it
/// differs from the key, else the readable caption in the language in use, else the key itself.
QString TagCaption(const TStringList& Captions, const QString& Key);
/// The value of Key in the entry's tag record; empty when it has none.
QString TagValue(const TLibFolderItem* Entry, QStringView Key);
/// What the column shows: DurationSec as m:ss (h:mm:ss from an hour on), anything else as stored.
QString TagCellText(QStringView Key, const QString& Value);

/// A sort key of a tag cell: numbers (in C or the current locale's form) by value and before
/// texts; an empty cell last of all.
struct TTagSortKey
{
    int Kind = 2; // 0 number, 1 text, 2 empty
    double Number = 0;
    QString Text;
};
TTagSortKey MakeTagSortKey(const QString& Value);
int CompareTagSortKeys(const TTagSortKey& A, const TTagSortKey& B);
