// kx_gui_LibraryUndo.h: hand edits of the library's texts as steps of an undo stack
#pragma once
#include "model/kx_unit_LibTree.h"
#include <QString>
#include <QStringList>
#include <QUndoCommand>
#include <functional>
#include <vector>

class TLibFolder;
class TLibFolderItem;
class TLibObj;
class QUndoStack;

/// The texts a hand edit may change, of the objects it may change, as they are when taken.
/// Apply writes them back. The objects are not owned: a stack of these steps is emptied as soon
/// as any of them may go (TUndoGuard).
class TLibraryTexts
{
public:
    void AddLibrary(TLibObj* Library);
    /// Category, comments and tag lines.
    void AddEntry(TLibFolderItem* Entry);
    /// Name, category, comments and location; a volume root's name is its node's text too.
    void AddFolder(TLibFolder* Folder);
    /// A collections node's caption and text, and a memo's text, address and picture.
    void AddCollectionNode(TLibNode* Node);
    /// The texts of the same objects as they are now.
    TLibraryTexts Now() const;
    void Apply() const;
    bool operator==(const TLibraryTexts& Other) const;

private:
    struct TLibraryRow
    {
        TLibObj* Library;
        QString Category, Comments;
        bool operator==(const TLibraryRow&) const = default;
    };
    struct TEntryRow
    {
        TLibFolderItem* Entry;
        QString Category, Comments;
        QStringList Tags;
        bool operator==(const TEntryRow&) const = default;
    };
    struct TFolderRow
    {
        TLibFolder* Folder;
        QString Name, Category, Comments, Location;
        bool operator==(const TFolderRow&) const = default;
    };
    struct TCollectionRow
    {
        TLibNode* Node;
        QString Caption, Memo, Url;
        qint32 ImageIndex;
        bool operator==(const TCollectionRow&) const = default;
    };
    std::vector<TLibraryRow> m_library;
    std::vector<TEntryRow> m_entries;
    std::vector<TFolderRow> m_folders;
    std::vector<TCollectionRow> m_collections;
};

/// One hand edit: undo writes the texts of before, redo those of after. Pushed after the edit
/// was made, so the first redo does nothing. Refresh shows the library again after each step.
class TLibraryEdit final : public QUndoCommand
{
public:
    TLibraryEdit(const QString& Text, TLibraryTexts Before, TLibraryTexts After, std::function<void()> Refresh);
    void undo() override;
    void redo() override;

private:
    TLibraryTexts m_before, m_after;
    std::function<void()> m_refresh;
    bool m_done = true; // the edit itself made the first redo
};

/// Watches both trees: a node or entry that goes, or a tree that is refilled, outside the
/// steps of the stack may be one a step points at, so the stack is emptied then. Changed is
/// told of every change the stack cannot undo.
class TUndoGuard final : public TTreeObserver
{
public:
    TUndoGuard(QUndoStack& Stack, std::function<void()> Changed);
    void BeforeInsert(TLibNode* Parent, int First, int Last) override;
    void BeforeRemove(TLibNode* Parent, int First, int Last) override;
    void BeforeReset() override;
    void BeforeDestroy(TLibNode* Node) override;
    void BeforeEntryRemove(const TLibFolderItem* Entry) override;

    /// While one lives, changes are a step's own: they neither empty the stack nor count as
    /// changes beyond it.
    class TOwnChanges
    {
    public:
        explicit TOwnChanges(TUndoGuard& Guard)
            : m_guard(Guard)
        {
            ++m_guard.m_own;
        }
        ~TOwnChanges() { --m_guard.m_own; }
        TOwnChanges(const TOwnChanges&) = delete;
        TOwnChanges& operator=(const TOwnChanges&) = delete;

    private:
        TUndoGuard& m_guard;
    };

private:
    void changed();
    void forget();
    QUndoStack& m_stack; // not owned
    std::function<void()> m_changed;
    int m_own = 0;
};
