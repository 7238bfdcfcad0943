// kx_unit_BuiltInTexts.cpp: the table of message texts that the language engine translates
#include "lang/kx_unit_BuiltInTexts.h"

// Texts with a double quote are stored quoted, inner quotes doubled.
static const char* const kBuiltInTexts[] = {
    "MLStringList=translation",
    "infoRun=Application already running!",
    "infoOldDB=Previous database version detected. File will be Converted!",
    "infoDefNewMemo=Memo",
    "infoItems=Items: %s",
    "infoDefNewFile=New File",
    "infoDefNewFol=New Folder",
    "infoDefNewCol=New Collection",
    "infoCancel=Operation Canceled",
    "infoCom=Comments: %s",
    "InfoCat=Category: %s",
    "InfoLoc=Location: %s",
    "infoVol=Volumes: %s",
    "infoSize=Size: %s",
    "infoFiles=Files: %s",
    "infoFol=Folders: %s",
    "infoFindResults=Results: %s",
    "infoCol=Collections: %s",
    "infoStrKB=KB",
    "infoStrMB=MB",
    "",
    "errAssigned=\"Already assigned as \"\"%s\"\"\"",
    "errStop=Stop current process first.",
    "errFNF=File not found: %s",
    "errUnknownFile=Unknown File Version!",
    "errWrongFile=Wrong file version!",
    "errFileEmpty=File name not specified.",
    "errNoMemoryAdd=Not enough memory to add %s",
    "errNoMemoryUpdate=Not enough memory to update %s",
    "errNoMemoryLoad=Not enough memory to load it",
    "errLibTruncated=The file ends early, at byte %s: it was cut short",
    "errLibDamaged=Damaged from byte %s on: its checksums disagree",
    "confLoadDamaged=%s is damaged from byte %s on. Load what comes before the damage? The library will be incomplete.",
    "msgsLoadedIncomplete=Incomplete: only what comes before byte %s of %s was loaded",
    "",
    "expCaptRes=Export Search Results",
    "expCaptVol=Export Volume/Folder",
    "expCaptLib=Export Library",
    "",
    "confFindReplace=Replace found items?",
    "confContinue=Continue?",
    "confSerDup=\"Found Volumes with Serial \"\"%s\"\":\"",
    "confCreateFav=Create Favorites File?",
    "confClose=Close Current Library?",
    "confLoad=\"Load Library \"\"%s\"\" ?\"",
    "confImport=\"Import Library \"\"%s\"\" ?\"",
    "confReplace=\"Replace existing \"\"%s\"\" ?\"",
    "confReload=Reload Current Library?",
    "confSave=Save changes?",
    "confExit=Exit?",
    "confAddFav=\"Add \"\"%s\"\" to favorites?\"",
    "confCreate=Create New?",
    "confDelete=Delete %s",
    "confAddMedium=Add the inserted medium %s (%s) as a new volume?",
    "",
    "msgsMp3err=Mp3 extract error: %s : %s",
    "msgsAdded=Added %s",
    "msgsLoaded=Loaded %s",
    "msgsLoading=Loading %s",
    "msgsLoadingCat=Loading Categories.. %s",
    "msgsLoadingCol=Loading Collections.. %s",
    "msgsSaved=Saved %s",
    "msgsSavingCat=Saving Categories.. %s",
    "msgsSavingCol=Saving Collections.. %s",
    "msgsSaving=Saving %s",
    "msgsRefreshed=Refreshed %s",
    "msgsRefreshing=Refreshing.. %s",
    "msgsUpdated=Updated %s",
    "msgsDeleted=Deleted: %s files",
    "msgsDeleting=Deleting non existings.. %s",
    "msgsStopped=Stopped by user.",
    "msgsZipMsg=Zip msg: %s : %s",
    "msgsChecking=Checking.. %s",
    "msgsAnalyzed=Analyzed: %s files",
    "msgsAnalyzing=Analyzing.. %s",
    "msgsNodeDel=Node deleted: %s",
    "msgsFree=Free data.. %s",
    "msgsAdding=Adding %s",
    "msgsInfo=Volumes: %s Folders: %s Files: %s Size: %s Time: %s",
    "msgsZipErr=Zip error: %s",
    "msgsUpdating=Updating.. %s",
    "msgsNoSource=Source not found or not readable, nothing changed: %s",
    "msgsOtherMedium=Source %s is another medium (serial %s), nothing deleted",
    "msgsFindSearching=Searching.. %s",
    "msgsExporting=Exporting.. %s",
    "msgsExported=Exported: %s",
    "msgsExportFailed=Export failed: %s",
    "msgsRarErr=RAR error: %s",
    "msgsArchiveErr=Archive error: %s",
    "msgsFileErr=Unknown error: %s",
    "msgsBrokenLink=Broken link: %s",
    "msgsNoAccess=Permission denied: %s",
    "msgsNotRead=Cannot read %s",
    "msgsMediaErr=Damaged or not what its name says, no media data read: %s",
    "msgsThumbnailErr=No thumbnail made of %s: %s",
    "msgsThumbsMissing=The thumbnails of this library were not found: %s",
    "msgsThumbsNotSaved=The thumbnails were not saved: %s",
    "msgsImporting=Importing.. %s",
    "msgsImported=Imported: %s",
    "msgsImportFailed=Import failed: %s",
    "msgsImpErr=Import Error %s",
    "msgsImpSize=Import Error %s: the size %s is not a whole number of bytes",
    "msgsImpDate=Import Error %s: the date %s cannot be read",
    "msgsImpControl=Import Error %s: the line holds a control character",
    "msgsImpNoRows=No line of %s can be imported",
    "msgsExpBackslash=Written, but a name holding a backslash cannot be imported again: %s",
    "",
    "txtRarMSG1=Error on close",
    "txtRarMSG2=No Password!",
    "txtRarMSG3=Used Pass is: ",
    "txtRarMSG4=UnRar.Dll not loaded",
    "txtRarMSG5=corrupt data",
    "txtRarMSG6=Bad Archive",
    "txtRarMSG7=unknown format",
    "txtRarMSG8=Volumn-Error",
    "txtRarMSG9=error on create file",
    "txtRarMSG10=error on closing file",
    "txtRarMSG11=read error",
    "txtRarMSG12=write error",
    "txtRarMSG14=no memory",
    "txtRarMSG16=buffer to small",
    "txtRarMSG17=File Haeder corrupt",
    "txtRarVOLDLGCAPTION=Next Archive: ...",
    "txtRarPASSDLGCAPTION=Password: ...",
    "txtRarCANCELCAPTION=Cancel",
    "txtRarOKCAPTION=Ok",
    "",
    "txtzipmsg1=No valid zip entries found",
    "txtzipmsg2=Error reading Zip File",
    "txtzipmsg3=Error 2 reading Zip file",
    "txtzipmsg4=Error 3 reading Zip file",
    "txtzipmsg5=Error 4 reading Zip file",
    "txtzipmsg6=Error 5 reading Zip file",
    "txtzipmsg7=Enter Password",
    "txtzipmsg8=Confirm Password",
    "txtzipmsg9=Error - passwords do NOT match. Password ignored",
    "txtzipmsg10=Enter Password",
    "txtzipmsg11=UNZ DLL Loaded",
    "txtzipmsg12=UnzDllExec function not found in UNZDLL.DLL",
    "txtzipmsg13=GetZipDllVersion function not found in UNZDLL.DLL",
    "txtzipmsg14=UNZDLL.DLL not found",
    "",
    "msgsChecksumRate=Checksums: %s MB read, %s MB/s: %s",
    "msgsChecksumErr=Checksum not read: %s",
    "msgsChecksumSpecial=Not a regular file, checksum not read: %s",
    "msgsChecksumChanged=Changed while being read, no checksum: %s",
    "msgsChecksumBad=Malformed checksum lines ignored: %s",
    "msgsVerifying=Verifying %s",
    "msgsVerifyChecking=Checking %s",
    "msgsVerified=Verified %s: %s same, %s changed, %s damaged, %s missing, %s new, %s unreadable",
    "msgsVerifyMissing=Missing: %s",
    "msgsVerifyNew=New: %s",
    "msgsVerifyChanged=Changed: %s",
    "msgsVerifyDamaged=Damaged: %s",
    "msgsVerifyUnreadable=Unreadable: %s",
    "msgsOnlyHere=Only here (%s): %s",
    "msgsOnlyHereSum=Files only on %s: %s, %s",
    "msgsOnlyHereChecksum=by checksum",
    "msgsOnlyHereNameSize=by name and size",
    "infoNoChecksum=Without checksum: %s",
    "errNoBrowser=No program could be started to show %s.",
    "infoUnseenErrors=Problems: %s (click to show the messages)",
    "infoVerifyResults=Differences of %s",
    "infoVerifySame=No differences",
    "infoVerifyOutcome=%s difference: %s|%s differences: %s",
    "infoCountChanged=%s changed",
    "infoCountDamaged=%s damaged",
    "infoCountMissing=%s missing",
    "infoCountNew=%s new",
    "infoCountUnreadable=%s unreadable",
    "infoKindChanged=changed",
    "infoKindDamaged=damaged",
    "infoKindMissing=missing",
    "infoKindNew=new",
    "infoKindUnreadable=unreadable",
    "infoOnlyHereResults=Files only on %s",
    "infoOnlyHereOutcome=%s file only here|%s files only here",
    "infoTagArtist=Artist",
    "infoTagTitle=Title",
    "infoTagAlbum=Album",
    "infoTagYear=Year",
    "infoTagTrack=Track",
    "infoTagGenre=Genre",
    "infoTagComments=Comments",
    "infoTagCopyright=Copyright",
    "infoTagDurationSec=Duration",
    "infoTagBitRateKBS=Bit rate",
    "infoTagSampleRateHZ=Sample rate",
    "infoTagChannels=Channels",
    "infoTagChannelModeName=Channel mode",
    "infoTagChannelModeid=Channel mode number",
    "infoTagBitsPerSample=Bits per sample",
    "infoTagBitrateTypeName=Bit rate type",
    "infoTagBitrateTypeid=Bit rate type number",
    "infoTagMPEGVersionName=MPEG version",
    "infoTagMPEGVersionid=MPEG version number",
    "infoTagMPEGLayerName=MPEG layer",
    "infoTagEmphasisName=Emphasis",
    "infoTagEncoderName=Encoder",
    "infoTagEncoderVersion=Encoder version",
    "infoTagEncoderid=Encoder number",
    "infoTagProfileName=Profile",
    "infoTagProfileid=Profile number",
    "infoTagVendor=Vendor",
    "infoTagTotalFrames=Frames",
    "infoTagSamples=Samples",
    "infoTagTrackPositionSec=Track position",
    "infoTagOriginalFilename=Original file name",
    "infoTagWidth=Width",
    "infoTagHeight=Height",
    "infoTagFrameRate=Frame rate",
    "infoTagVideoCodec=Video codec",
    "infoTagAudioCodec=Audio codec",
    "infoTagAuthor=Author",
    "infoTagPages=Pages",
};

// Builds a fresh list on each call, in array order and with the marker and blank lines kept, so a
// position in the list equals the position in the array. The caller gets a list of its own and
// cannot alter the shipped texts through it.
QStringList TBuiltInTexts::DefaultLines()
{
    QStringList lines;
    // Room for all entries is taken at once, so the appends below need not grow the list step by
    // step.
    lines.reserve(int(std::size(kBuiltInTexts)));
    // fromLatin1 turns each byte into one character, so the literals above must stay within
    // Latin-1. A letter stored as two UTF-8 bytes would show up as two wrong characters.
    for (const char* line : kBuiltInTexts)
        lines << QString::fromLatin1(line);
    return lines;
}

// Starts with the shipped texts, so lookups work before any language has been applied. The index
// is derived from m_lines and can only be built once the list is filled.
TBuiltInTexts::TBuiltInTexts()
    : m_lines(DefaultLines())
{
    // Stored finds lines through m_index alone; without this call every lookup in a new table
    // would come back empty.
    rebuildIndex();
}

// Replaces the whole table and merges nothing: a key that Lines lacks is unknown afterwards,
// without falling back to the shipped text. A caller that translates must therefore start from
// Lines() and hand the full list back, as TLanguageStore::TranslateTextTable does.
void TBuiltInTexts::SetLines(const QStringList& Lines)
{
    m_lines = Lines;
    // The old index holds positions in the previous list. Kept, it would give the text of another
    // key or, when the new list is shorter, a position past its end.
    rebuildIndex();
}

// The index needs no rebuild here: no line moves, and an ASCII key folds to the same string before
// and after. "infoRun" and "INFORUN" both fold to "inforun", so Stored finds the same line with
// either spelling.
void TBuiltInTexts::NormalizeTextKeys()
{
    // Iterating by non-const reference edits the lines in place. Lists copied from Lines() earlier
    // detach and keep their old letter case.
    for (QString& line : m_lines) {
        const qsizetype eq = line.indexOf(u'=');
        // Only the part before the first "=" may change. "infoItems=Items: %s" becomes
        // "INFOITEMS=Items: %s"; upper-casing the whole line would also turn "%s" into "%S", which
        // FormatText does not fill.
        if (eq >= 0)
            line = line.left(eq).toUpper() + line.mid(eq);
    }
}

// Goes through the hash instead of scanning the lines. An absent key and a key with an empty text
// both give an empty string, so the caller cannot tell them apart. Quotes are still in the result;
// StoredText takes them off.
QString TBuiltInTexts::Stored(const QString& Key) const
{
    // The key must be folded exactly as rebuildIndex folds it, or the two would not meet. The
    // default is -1 because 0 is a valid position, that of the marker line.
    const int line = m_index.value(Key.toCaseFolded(), -1);
    // The text begins after the first "=", so it may contain further ones. For "infoStrKB=KB" the
    // sign stands at 9 and mid(10) gives "KB". Indexed lines have a sign, so the search does not
    // fail here.
    return line < 0 ? QString() : m_lines[line].mid(m_lines[line].indexOf(u'=') + 1);
}

// Has to run after every change that moves lines or gives them other keys. The index stores
// positions, not texts, so each text exists once, in m_lines.
void TBuiltInTexts::rebuildIndex()
{
    // Emptied first because the loop skips keys that are already present: old entries would
    // otherwise win over the lines of the new list.
    m_index.clear();
    for (int i = 0; i < m_lines.size(); ++i) {
        const qsizetype eq = m_lines[i].indexOf(u'=');
        // Requiring eq > 0 leaves out blank lines (eq is -1) and lines that begin with "=" (eq is
        // 0), so an empty key is never indexed and Stored finds nothing for it.
        const QString key = eq > 0 ? m_lines[i].left(eq).toCaseFolded() : QString();
        // QHash::insert overwrites an existing value, so without the contains test the last line
        // would count. With "a=1" at position 3 and "A=2" at position 7, the index keeps 3 and
        // Stored("A") gives "1".
        if (eq > 0 && !m_index.contains(key))
            m_index.insert(key, i); // the first occurrence wins
    }
}
