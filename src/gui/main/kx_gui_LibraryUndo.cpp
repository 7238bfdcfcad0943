// kx_gui_LibraryUndo.cpp: hand edits of the library's texts as steps of an undo stack
#include "gui/main/kx_gui_LibraryUndo.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibColNodes.h"
#include "model/kx_unit_TagClasses.h"
#include <QUndoStack>
#include <utility>

// Takes snapshots of the library's editable texts and makes undo steps of them. The texts are
// taken before an edit, Now() reads the same objects again afterwards, and both sets go into a
// TLibraryEdit, which writes back one or the other. The rows hold plain pointers, so TUndoGuard
// watches the trees and empties the stack before such an object may vanish. Changes a step makes
// itself must run under TOwnChanges, or they would be counted as foreign.
void TLibraryTexts::AddLibrary(TLibObj* Library)
{
    m_library.push_back({ Library, Library->Category, Library->Comments });
}

void TLibraryTexts::AddEntry(TLibFolderItem* Entry)
{
    // An entry without a tag object is recorded like one with no tag lines.
    m_entries.push_back(
        { Entry, Entry->Category(), Entry->Comments(), Entry->Tags() ? Entry->Tags()->Items : QStringList() });
}

void TLibraryTexts::AddFolder(TLibFolder* Folder)
{
    m_folders.push_back({ Folder, Folder->Name, Folder->Category, Folder->Comments, Folder->Location });
}

// Node must have a collection item, as it is used unchecked.
void TLibraryTexts::AddCollectionNode(TLibNode* Node)
{
    const TLibColItem* item = Node->ColItem();
    m_collections.push_back({ Node, item->Caption, item->Memo, item->Url, item->ImageIndex });
}

// Rows are added in the old order, so the result can be compared with this set row by row.
TLibraryTexts TLibraryTexts::Now() const
{
    TLibraryTexts now;
    for (const TLibraryRow& r : m_library)
        now.AddLibrary(r.Library);
    for (const TEntryRow& r : m_entries)
        now.AddEntry(r.Entry);
    for (const TFolderRow& r : m_folders)
        now.AddFolder(r.Folder);
    for (const TCollectionRow& r : m_collections)
        now.AddCollectionNode(r.Node);
    return now;
}

void TLibraryTexts::Apply() const
{
    for (const TLibraryRow& r : m_library) {
        r.Library->Category = r.Category;
        r.Library->Comments = r.Comments;
    }
    for (const TEntryRow& r : m_entries) {
        r.Entry->SetCategory(r.Category);
        r.Entry->SetComments(r.Comments);
        // An entry that has no tags and had none is left alone, so EntryTags is not called for it.
        if (r.Entry->Tags() || !r.Tags.isEmpty())
            EntryTags(*r.Entry).Items = r.Tags;
    }
    for (const TFolderRow& r : m_folders) {
        r.Folder->Name = r.Name;
        r.Folder->Category = r.Category;
        r.Folder->Comments = r.Comments;
        r.Folder->Location = r.Location;
        // The names of other folders are not written to a node's text here.
        if (r.Folder->Node && IsVolumeRoot(r.Folder))
            r.Folder->Node->SetText(r.Name);
    }
    for (const TCollectionRow& r : m_collections) {
        TLibColItem* item = r.Node->ColItem();
        item->Caption = r.Caption;
        item->Memo = r.Memo;
        item->Url = r.Url;
        item->ImageIndex = r.ImageIndex;
        // The caption is kept both in the item and as the node's text, so both are written.
        r.Node->SetText(r.Caption);
        SetItemNode(item, r.Node);
    }
}

bool TLibraryTexts::operator==(const TLibraryTexts& Other) const
{
    // Order counts: the same objects added in another order compare as different.
    return m_library == Other.m_library && m_entries == Other.m_entries && m_folders == Other.m_folders
        && m_collections == Other.m_collections;
}

TLibraryEdit::TLibraryEdit(
    const QString& Text, TLibraryTexts Before, TLibraryTexts After, std::function<void()> Refresh)
    : QUndoCommand(Text)
    , m_before(std::move(Before))
    , m_after(std::move(After))
    , m_refresh(std::move(Refresh))
{
}

void TLibraryEdit::undo()
{
    m_before.Apply();
    m_refresh();
}

void TLibraryEdit::redo()
{
    // QUndoStack calls redo when a step is pushed. The exchange clears m_done on that call, so
    // each later redo writes the texts.
    if (std::exchange(m_done, false))
        return;
    m_after.Apply();
    m_refresh();
}

TUndoGuard::TUndoGuard(QUndoStack& Stack, std::function<void()> Changed)
    : m_stack(Stack)
    , m_changed(std::move(Changed))
{
}

void TUndoGuard::BeforeInsert(TLibNode*, int, int)
{
    // A new node leaves the pointers held by the steps valid, so the stack is kept.
    changed();
}

void TUndoGuard::BeforeRemove(TLibNode*, int, int)
{
    forget();
}

void TUndoGuard::BeforeReset()
{
    forget();
}

void TUndoGuard::BeforeDestroy(TLibNode*)
{
    forget();
}

void TUndoGuard::BeforeEntryRemove(const TLibFolderItem*)
{
    forget();
}

void TUndoGuard::changed()
{
    // m_own is a counter, so TOwnChanges objects may be nested; reporting resumes when the last
    // one is gone.
    if (m_own == 0)
        m_changed();
}

void TUndoGuard::forget()
{
    if (m_own > 0)
        return;
    // Changed is told before the steps are dropped, so it still sees the stack as it was.
    m_changed();
    m_stack.clear();
}
