// kx_unit_LibColNodes.cpp: binding a collection item to its node of the collections tree
#include "model/kx_unit_LibColNodes.h"
#include "model/kx_unit_LibClasses.h"
#include <algorithm>

namespace {

struct TPictures
{
    int Normal;
    int Selected;
};

// Pictures of the collections image list by kind: own items show their chosen picture, links
// a picture per kind of target; an unknown kind shows picture 0.
TPictures picturesOf(const TLibColItem& Item)
{
    switch (Item.Kind) {
    case -1:
        return { std::max(Item.ImageIndex, 0), std::max(Item.ImageIndex, 0) };
    case 0:
        return { 1, 2 };
    case 1:
        return { 3, 4 };
    case 2:
        return { 5, 5 };
    case 3:
        return { 6, 6 };
    default:
        return { 0, 0 };
    }
}

} // namespace

void SetItemNode(TLibColItem* Item, TLibNode* Node)
{
    Item->Node = Node;
    Item->Level = Node->Level();
    const TLibFolder* linked = Item->LinkedFolder();
    Item->LinkedFolderIndex = linked ? linked->AbsoluteIndex : -1;
    const TPictures pictures = picturesOf(*Item);
    Node->SetImageIndex(pictures.Normal);
    Node->SetSelectedIndex(pictures.Selected);
}
