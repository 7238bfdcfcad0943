// kx_unit_Update.h: updating a folder of a volume from its source, or giving it texts only
#pragma once
#include "model/kx_unit_ScanTexts.h"
#include <QString>

class TThumbStore;
class TLibNode;
class TProgress;
class TVolumeScan;

/// Sets Seen to Value on every entry of Node's folder and of the folders below it; returns
/// the number of entries visited. Ends early when the action is stopped.
int ClearSeen(TLibNode* Node, bool Value, TProgress& Progress);
/// Deletes the entries of Node's folder and of the folders below it whose Seen is false, with
/// their folder nodes; returns the number deleted. Folder and volume sizes drop by what a scan
/// had counted for them. Stops before the next entry when the action is stopped.
int DeleteUnseen(TLibNode* Node, TProgress& Progress);
/// Gives Node's folder (with its entry in the parent) the scan texts when Force or "add to
/// folders" is set, then its entries and child folders as the two "add to" settings say.
void ApplyUpdateTexts(TLibNode* Node, bool Force, const TScanTexts& Texts);

/// The source an update of Node offers first: the folder's own real path.
QString DefaultUpdateSource(const TLibNode* Node);

/// The update command once the dialog has been answered.
struct TUpdateRequest
{
    QString Source; // a real folder; empty: nothing happens
    bool RealSource = false; // false: texts only
    bool DeleteMissing = false;
    quint16 Levels = 0;
    bool FoldersOnly = false;
    QString Serial; // serial of the source's medium; fills an empty volume serial
    TScanTexts Texts;
    bool AlphaSort = true; // folders the walk adds are sorted into place
    bool Checksums = false; // new and changed files are read for their content checksums
    TThumbStore* Thumbnails = nullptr; // not owned; set: photos get thumbnails into this store
    bool CrossMounts = false; // the walk enters folders of other file systems below the source
};

/// Updates the folder of Selected. Returns false when the source could not be read; nothing
/// was changed then and one message line says so.
bool UpdateVolume(TVolumeScan& Scan, TLibNode* Selected, const TUpdateRequest& Request);
