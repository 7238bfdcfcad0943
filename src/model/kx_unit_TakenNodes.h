// kx_unit_TakenNodes.h: nodes taken out of a tree alive, to be put back where they were
#pragma once
#include <memory>
#include <vector>

class TLibNode;
class TLibTree;

/// Take removes nodes with their subtrees from a tree as deleting them would, but keeps them;
/// Restore puts them back at their places. What is still taken is destroyed with this object.
class TTakenNodes
{
public:
    explicit TTakenNodes(TLibTree* Tree);
    ~TTakenNodes();
    TTakenNodes(const TTakenNodes&) = delete;
    TTakenNodes& operator=(const TTakenNodes&) = delete;

    /// Takes Nodes in the order given; a node below another of them goes with that one.
    void Take(const std::vector<TLibNode*>& Nodes);
    /// Puts everything taken back, the last taken first, so each finds its row again.
    void Restore();
    /// Completes the deletion of what is taken.
    void Destroy();

private:
    struct TTaken
    {
        TLibNode* Parent;
        int Row;
        std::unique_ptr<TLibNode> Node;
    };
    TLibTree* m_tree; // not owned; nullptr: nothing to take
    std::vector<TTaken> m_taken;
};
