// kx_gui_MainSearchHost.h: the main window as the search window sees it
#pragma once
#include "gui/search/kx_gui_SearchHost.h"

// Adapts the main window to the TSearchHost interface, so that code written against the interface
// needs no knowledge of TfrmMain. The forward declaration is enough here because only a reference
// is held.
class TfrmMain;

class TMainSearchHost final : public TSearchHost
{
public:
    explicit TMainSearchHost(TfrmMain& Main)
        : m_main(Main)
    {
    }
    std::vector<TLibNode*> SelectedVolumeNodes() const override;
    std::vector<TLibNode*> SelectedCollectionNodes() const override;
    void SelectVolumeNode(TLibNode* Node) override;
    void SelectFileListEntry(TLibFolderItem* Entry) override;
    void SelectCollectionNode(TLibNode* Node) override;
    void ShowEntryProperties(bool FolderEntry) override;
    void ShowCollectionProperties() override;
    void ExportSearchResults(const std::vector<TSearchRow>& Rows) override;
    void ActivateMain() override;
    void ShowHelp() override;
    void TextsReplaced() override;
    QIcon FileImage(int Index) const override;
    QIcon CollectionImage(int Index) const override;

private:
    // Not owned; the window must outlive this object, since each call goes through the reference.
    TfrmMain& m_main;
};
