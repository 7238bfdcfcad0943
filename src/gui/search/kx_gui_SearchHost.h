// kx_gui_SearchHost.h: what the search window asks of the main window
#pragma once
#include "search/kx_unit_Search.h"
#include <QIcon>
#include <vector>

/// The main window's side of the search window: its selections, Locate, Properties and the
/// export command. The main window implements it; tests use a recording one.
class TSearchHost
{
public:
    virtual ~TSearchHost() = default;
    /// The selected nodes of the volume tree and of the collections tree, in selection order.
    virtual std::vector<TLibNode*> SelectedVolumeNodes() const = 0;
    virtual std::vector<TLibNode*> SelectedCollectionNodes() const = 0;
    /// Makes Node the selected node of the volume tree (the file list then shows its folder).
    virtual void SelectVolumeNode(TLibNode* Node) = 0;
    /// Clears the file list's selection and selects the row that carries Entry.
    virtual void SelectFileListEntry(TLibFolderItem* Entry) = 0;
    virtual void SelectCollectionNode(TLibNode* Node) = 0;
    /// Gives the focus to the volume tree (FolderEntry) or the file list, then runs the file
    /// list's Properties command.
    virtual void ShowEntryProperties(bool FolderEntry) = 0;
    /// The collections tree's Properties command for its selected node.
    virtual void ShowCollectionProperties() = 0;
    /// The export command for search results, over every entry found.
    virtual void ExportSearchResults(const std::vector<TSearchRow>& Rows) = 0;
    /// Brings the main window to the front with the focus.
    virtual void ActivateMain() = 0;
    /// Opens the contents of the program's help.
    virtual void ShowHelp() = 0;
    /// The search replaced categories or comments: a change the main window cannot undo.
    virtual void TextsReplaced() { }
    /// An image of the main window's file images (0 folder, 1 archive) or collections images.
    virtual QIcon FileImage(int Index) const = 0;
    virtual QIcon CollectionImage(int Index) const = 0;
};
