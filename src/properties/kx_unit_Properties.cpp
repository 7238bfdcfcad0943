// kx_unit_Properties.cpp: what the properties dialog shows and writes back, without its widgets
#include "properties/kx_unit_Properties.h"
#include "base/kx_unit_SizeArith.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_TagClasses.h"
#include <QFileInfo>
#include <algorithm>

namespace {

// Turns the selected library objects into the texts of a dialog and carries the edited texts back.
// Fill collects the objects, fills the texts page by page and ends by keeping a copy of the
// editable ones in m_remembered. WriteBack compares the returned texts with that copy and hands
// the resulting marks to one helper per kind of object. The page flags and the Volume pointer,
// both set during Fill, decide which helpers run, so Fill has to come first.
const char* const kTextNames[ptCount] = { "LibCat", "libCom", "volCaption", "volcom", "volCat", "volLoc", "volDrive",
    "catcom", "catcat", "filecom", "filecat", "libfile", "libdate", "libsize", "infoV", "infoF", "infoFi", "infoFis",
    "volpath", "voldate", "volsize", "volser", "catcaption", "catpath", "catDate", "catSize", "filecaption", "filepath",
    "filedate", "filesize" };

// The value all objects share, or Default when they differ (or there are none).
template <typename T, typename Get>
auto commonValue(const QList<T*>& Objects, Get Value, decltype(Value(nullptr)) Default)
{
    // Must come before first(), which needs a list that is not empty.
    if (Objects.isEmpty())
        return Default;
    const auto first = Value(Objects.first());
    for (const T* o : Objects) {
        if (!(Value(o) == first))
            return Default;
    }
    return first;
}

// Zero stands for "no date" and is also the default for differing dates, so both cases show an
// empty text.
template <typename T> QString commonDateText(const QList<T*>& Objects)
{
    const TDateTime date = commonValue(
        Objects, [](const T* o) { return o->Date; }, TDateTime(0));
    return date != 0 ? DateText(date) : QString();
}

// Compares a shown text with the value it would replace while Changed is still false, then
// writes it when the user changed the field.
void compareAndWrite(const QString& Shown, bool Marked, QString& Value, bool& Changed)
{
    if (!Changed && Shown != Value)
        Changed = true;
    // Only the mark decides about writing: a field shown empty because the objects differ leaves
    // their values alone unless the user edits it.
    if (Marked)
        Value = Shown;
}

} // namespace

QString PropTextName(int Text)
{
    // The table is indexed by TPropText, so its names must stay in the order of that enum. A
    // number outside the range gives an empty name.
    return Text >= 0 && Text < ptCount ? QString::fromLatin1(kTextNames[Text]) : QString();
}

QStringList CommonEntryTags(const QList<TLibFolderItem*>& Entries)
{
    QStringList common;
    for (qsizetype i = 0; i < Entries.size(); ++i) {
        // An entry without a tag record takes part with an empty list instead of being left out.
        const QStringList tags = Entries[i]->Tags() ? Entries[i]->Tags()->Items : QStringList();
        if (i == 0) {
            common = tags;
        } else {
            // An empty set must stay empty: CommonTags would start again from the next entry
            // and offer its tags as common, and OK would then write them to every entry.
            if (common.isEmpty())
                break;
            CommonTags(tags, common);
        }
    }
    return common;
}

TPropertiesEdit::TPropertiesEdit(const TStringList& Captions)
    : m_captions(Captions)
{
}

// Null objects and nodes without a folder are dropped first, so the page methods can use Entries,
// Nodes and Current without testing them again.
void TPropertiesEdit::Fill(
    TLibObj* Library_, const QList<TLibFolderItem*>& Entries_, const QList<TLibNode*>& Nodes_, TLibNode* Current_)
{
    // Everything a previous Fill left is cleared, so no text, flag or pointer of an earlier
    // selection can reach WriteBack.
    Texts = {};
    CommonTagLines.clear();
    TagCaptions.clear();
    LibraryFilled = FilesFilled = FoldersFilled = false;
    Library = Library_;
    Volume = nullptr;
    Current = Current_;
    Entries.clear();
    for (TLibFolderItem* e : Entries_) {
        if (e)
            Entries << e;
    }
    Nodes.clear();
    for (TLibNode* n : Nodes_) {
        if (n && n->Folder())
            Nodes << n;
    }
    // Tree order decides the order of the joined folder names, and makes last() the selected node
    // furthest down the tree.
    std::sort(Nodes.begin(), Nodes.end(),
        [](const TLibNode* a, const TLibNode* b) { return a->AbsoluteIndex() < b->AbsoluteIndex(); });
    // Dropping a current node without a folder before the next test lets the last selected node
    // take its place.
    if (Current && !Current->Folder())
        Current = nullptr;
    if (!Current && !Nodes.isEmpty())
        Current = Nodes.last();

    // A library without a file name leaves its page unfilled, and WriteBack then leaves its
    // comments and category alone.
    if (Library && !Library->FileName.isEmpty())
        fillLibrary();
    if (!Entries.isEmpty())
        fillFiles();
    // Without a current node Volume stays null, which keeps the volume page out of WriteBack too.
    if (Current)
        fillFolders();
    // Needs the CommonTagLines that fillFiles has just set.
    TagsToCaptions(CommonTagLines, TagCaptions, m_captions);
    // Must follow the page methods, as it records what they show. The copy works because the
    // editable fields are the first values of TPropText, 0 to ptFileCat.
    std::copy_n(Texts.begin(), ptEditableCount, m_remembered.begin());
}

void TPropertiesEdit::fillLibrary()
{
    TLibObj& lib = *Library;
    // The four counts shown below are stored in the library object and may be out of date, so they
    // are renewed before they are read.
    if (!lib.CountsValid)
        lib.Recount();
    Texts[ptLibFile] = lib.FileName;
    // A library file moved or deleted since it was loaded has no date or length to show; the
    // rest of the page is still the library's own.
    const QFileInfo file(lib.FileName);
    if (file.exists()) {
        Texts[ptLibDate] = DateText(FromQDateTime(file.lastModified()));
        Texts[ptLibSize] = SizeText(SizeUnit, double(file.size()));
    }
    Texts[ptLibCat] = lib.Category;
    Texts[ptLibCom] = lib.Comments;
    Texts[ptInfoV] = QString::number(lib.VolumeCount);
    Texts[ptInfoF] = QString::number(lib.FolderCount);
    Texts[ptInfoFi] = QString::number(lib.FileCount);
    Texts[ptInfoFis] = QString::number(lib.TotalSize);
    LibraryFilled = true;
}

// Names and paths are joined, as in "a.txt; b.txt", and sizes are added up, while date, comments
// and category show a value only when all entries agree on it.
void TPropertiesEdit::fillFiles()
{
    QStringList names, paths;
    qint64 size = 0;
    for (const TLibFolderItem* e : std::as_const(Entries)) {
        names << e->Name().toString();
        paths << EntryLibraryPath(e);
        AddToSize(size, EntryTotalSize(e)); // a folder with its total, as the list shows it
    }
    Texts[ptFileCaption] = names.join(QStringLiteral("; "));
    Texts[ptFilePath] = paths.join(QStringLiteral("; "));
    Texts[ptFileSize] = SizeText(SizeUnit, double(size));
    Texts[ptFileDate] = commonDateText(Entries);
    Texts[ptFileCom] = commonValue(
        Entries, [](const TLibFolderItem* e) { return e->Comments(); }, QString());
    Texts[ptFileCat] = commonValue(
        Entries, [](const TLibFolderItem* e) { return e->Category(); }, QString());
    CommonTagLines = CommonEntryTags(Entries);
    FilesFilled = true;
}

// Needs a Current with a folder, which Fill ensures. When no node is selected, only the volume
// page gets its texts and FoldersFilled stays false.
void TPropertiesEdit::fillFolders()
{
    Volume = RootFolder(Current->Folder());
    if (!Nodes.isEmpty()) {
        QList<TLibFolder*> folders;
        QStringList names;
        for (TLibNode* n : std::as_const(Nodes)) {
            folders << n->Folder();
            names << n->Folder()->Name;
        }
        Texts[ptCatCaption] = names.join(QStringLiteral("; "));
        Texts[ptCatDate] = commonDateText(folders);
        Texts[ptCatCom] = commonValue(
            folders, [](const TLibFolder* f) { return f->Comments; }, QString());
        Texts[ptCatCat] = commonValue(
            folders, [](const TLibFolder* f) { return f->Category; }, QString());
        const TLibFolder* last = folders.last();
        // Shows where the last selected folder lies, so its parent's path. A volume, or a folder
        // without a parent, has none and shows the path of Volume.
        Texts[ptCatPath] = LibraryPath(IsVolumeRoot(last) || !last->Parent ? Volume : last->Parent);
        FoldersFilled = true;
    }
    Texts[ptVolSer] = Volume->Serial;
    Texts[ptVolCaption] = Volume->Name;
    Texts[ptVolDate] = DateText(Volume->Date);
    Texts[ptVolCom] = Volume->Comments;
    Texts[ptVolCat] = Volume->Category;
    Texts[ptVolPath] = LibraryPath(Volume);
    Texts[ptVolLoc] = Volume->Location;
    Texts[ptVolDrive] = Volume->SourcePath;
}

bool TPropertiesEdit::WriteBack(
    const std::array<QString, ptEditableCount>& Shown, const QStringList& TagCaptions_, const TSubitemOptions& Subitems)
{
    std::array<bool, ptEditableCount> marked {};
    // Compares with the text Fill showed, not with the stored values. Two entries with the
    // comments "a" and "b" show an empty field; left empty, it is unmarked and both keep their
    // comments.
    for (int i = 0; i < ptEditableCount; ++i)
        marked[size_t(i)] = Shown[size_t(i)] != m_remembered[size_t(i)];
    QStringList tags;
    CaptionsToTags(TagCaptions_, tags, m_captions);
    // A row whose caption has no key would become a line without a key in every entry.
    tags.removeIf([](const QString& Line) { return Line.startsWith(u'='); });

    // Shared by all helpers, which only ever set it to true, so one change anywhere is enough.
    bool changed = false;
    if (LibraryFilled) {
        compareAndWrite(Shown[ptLibCom], marked[ptLibCom], Library->Comments, changed);
        compareAndWrite(Shown[ptLibCat], marked[ptLibCat], Library->Category, changed);
    }
    if (FilesFilled)
        writeEntries(marked, Shown, tags, changed);
    if (FoldersFilled)
        writeFolders(marked, Shown, Subitems, changed);
    // The volume page has no flag of its own; the pointer serves as one. It is written after the
    // folders, so when a volume is also a selected folder and both pages were edited, the volume
    // page's comments and category win.
    if (Volume)
        writeVolume(marked, Shown, Subitems, changed);
    return changed;
}

void TPropertiesEdit::writeEntries(const std::array<bool, ptEditableCount>& Marked,
    const std::array<QString, ptEditableCount>& Shown, const QStringList& Tags, bool& Changed)
{
    for (TLibFolderItem* e : std::as_const(Entries)) {
        // A folder's comments and category exist twice, in its entry in the parent's list and in
        // its own TLibFolder. Both get the new texts here so that they stay alike. If no node is
        // found for the path, only the entry is written.
        if (e->IsFolder && e->Parent) {
            TLibNode* node = FindFolderNode(RootNode(e->Parent->Node), EntryLibraryPath(e) + u'\\');
            if (TLibFolder* f = node ? node->Folder() : nullptr) {
                compareAndWrite(Shown[ptFileCom], Marked[ptFileCom], f->Comments, Changed);
                compareAndWrite(Shown[ptFileCat], Marked[ptFileCat], f->Category, Changed);
            }
        }
        // compareAndWrite needs a QString it can change, while an entry is read and set through
        // methods, so the values pass through locals. An unmarked field sets the value it already
        // had.
        QString comments = e->Comments();
        QString category = e->Category();
        compareAndWrite(Shown[ptFileCom], Marked[ptFileCom], comments, Changed);
        compareAndWrite(Shown[ptFileCat], Marked[ptFileCat], category, Changed);
        e->SetComments(comments);
        e->SetCategory(category);
        if (Tags.isEmpty())
            continue; // no tag edits: entries without tags stay without a record
        TTagInfo& tags = EntryTags(*e);
        // MergeTags changes the list in place, so the old lines are kept to tell whether it did.
        const QStringList before = tags.Items;
        MergeTags(Tags, tags.Items);
        // A tag edit alone must mark the library modified, or closing would lose it unasked.
        if (tags.Items != before)
            Changed = true;
    }
}

void TPropertiesEdit::writeFolders(const std::array<bool, ptEditableCount>& Marked,
    const std::array<QString, ptEditableCount>& Shown, const TSubitemOptions& Subitems, bool& Changed)
{
    for (TLibNode* n : std::as_const(Nodes)) {
        TLibFolder* f = n->Folder();
        compareAndWrite(Shown[ptCatCom], Marked[ptCatCom], f->Comments, Changed);
        compareAndWrite(Shown[ptCatCat], Marked[ptCatCat], f->Category, Changed);
        // Runs after the folder's own texts are written, so the subitems are given the new ones.
        if (Subitems.Folders) {
            ApplyFolderTexts(f, Subitems.FoldersOverwrite);
            Changed = true; // the subitems may have taken new texts
        }
        // The counterpart of the folder step in writeEntries: the entry in the parent's list that
        // stands for this folder takes the same texts, but only the edited ones. A folder without
        // a parent has no such entry.
        if (TLibFolderItem* entry = f->Parent ? f->Parent->Find(f->Name) : nullptr) {
            if (Marked[ptCatCom])
                entry->SetComments(f->Comments);
            if (Marked[ptCatCat])
                entry->SetCategory(f->Category);
        }
    }
}

void TPropertiesEdit::writeVolume(const std::array<bool, ptEditableCount>& Marked,
    const std::array<QString, ptEditableCount>& Shown, const TSubitemOptions& Subitems, bool& Changed)
{
    TLibFolder* v = Volume;
    // The tree node keeps its own copy of the caption, so it is set along with the name. Without
    // an edit this is the text it was filled with from Volume->Name.
    if (v->Node)
        v->Node->SetText(Shown[ptVolCaption]);
    compareAndWrite(Shown[ptVolCaption], Marked[ptVolCaption], v->Name, Changed);
    compareAndWrite(Shown[ptVolCom], Marked[ptVolCom], v->Comments, Changed);
    compareAndWrite(Shown[ptVolCat], Marked[ptVolCat], v->Category, Changed);
    compareAndWrite(Shown[ptVolLoc], Marked[ptVolLoc], v->Location, Changed);
    compareAndWrite(Shown[ptVolDrive], Marked[ptVolDrive], v->SourcePath, Changed);
    // Comes last so that the subitems are given the volume's new texts.
    if (Subitems.Volume) {
        ApplyFolderTexts(v, Subitems.VolumeOverwrite);
        Changed = true;
    }
}
