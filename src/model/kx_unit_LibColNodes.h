// kx_unit_LibColNodes.h: binding a collection item to its node of the collections tree
#pragma once

class TLibColItem;
class TLibNode;

/// Level from the node, LinkedFolderIndex from the linked folder's AbsoluteIndex (-1 without
/// a link), and the node's pictures from the item's kind. The item is already the node's data.
void SetItemNode(TLibColItem* Item, TLibNode* Node);
