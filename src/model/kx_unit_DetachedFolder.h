// kx_unit_DetachedFolder.h: a volume or folder taken out of the library whole, to be put back
#pragma once
#include "model/kx_unit_TakenNodes.h"
#include <memory>
#include <vector>

class TLibFolder;
class TLibFolderItem;
class TLibNode;
class TLibObj;
class TLibTree;

/// What deleting a volume or folder node removes (its subtree, the folder's entry in its
/// parent folder, its bytes in the totals above it, the collections nodes linking into it)
/// kept alive, so Restore can put all of it back as it was. The library must not change
/// otherwise between Take and Restore; destroying a taken folder completes the deletion.
class TDetachedFolder
{
public:
    TDetachedFolder(TLibObj& Library, TLibNode* Node);
    ~TDetachedFolder();
    TDetachedFolder(const TDetachedFolder&) = delete;
    TDetachedFolder& operator=(const TDetachedFolder&) = delete;

    void Take();
    void Restore();
    bool Taken() const { return m_node != nullptr; }
    /// Completes the deletion of the taken collections nodes.
    void DestroyLinks();

private:
    TLibObj& m_library;
    TLibNode* m_target; // not owned while in the tree
    TLibNode* m_parentNode = nullptr;
    int m_row = 0;
    TLibFolder* m_parentFolder = nullptr;
    std::unique_ptr<TLibFolderItem> m_entry; // the folder's entry in its parent folder
    std::unique_ptr<TLibNode> m_node;
    // Declared last, so destroyed first: they unlink before their targets go.
    TTakenNodes m_links;
};
