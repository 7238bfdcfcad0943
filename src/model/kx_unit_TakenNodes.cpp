// kx_unit_TakenNodes.cpp: nodes taken out of a tree alive, to be put back where they were
#include "model/kx_unit_TakenNodes.h"
#include "model/kx_unit_LibTree.h"
#include <algorithm>

// Lifts subtrees out of a tree and notes each one's parent and row in m_taken, which works as an
// undo stack. Restore walks it backwards, while Destroy, also run by the destructor, finishes the
// removal.
TTakenNodes::TTakenNodes(TLibTree* Tree)
    : m_tree(Tree)
{
}

TTakenNodes::~TTakenNodes()
{
    Destroy();
}

void TTakenNodes::Take(const std::vector<TLibNode*>& Nodes)
{
    if (!m_tree)
        return;
    for (TLibNode* node : Nodes) {
        const bool below = std::any_of(
            Nodes.begin(), Nodes.end(), [node](const TLibNode* Other) { return node->HasAsParent(Other); });
        if (below || node->Owner() != m_tree)
            continue;
        TLibNode* parent = node->Parent();
        // Read before the node leaves: siblings at rows 2 and 3 are both noted as row 2, which
        // reverse order undoes.
        const int row = node->Index();
        m_taken.push_back({ parent, row, m_tree->Take(node) });
    }
}

void TTakenNodes::Restore()
{
    for (auto taken = m_taken.rbegin(); taken != m_taken.rend(); ++taken)
        m_tree->Restore(taken->Parent, taken->Row, std::move(taken->Node));
    m_taken.clear();
}

void TTakenNodes::Destroy()
{
    for (TTaken& taken : m_taken)
        TLibTree::DestroyTaken(std::move(taken.Node));
    m_taken.clear();
}
