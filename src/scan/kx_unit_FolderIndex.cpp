// kx_unit_FolderIndex.cpp: path index of the volume being scanned
#include "kx_unit_FolderIndex.h"
#include "kx_unit_LibClasses.h"
#include <vector>

TFolderIndex::TFolderIndex(TLibTree* Tree)
    : m_tree(Tree)
{
    if (m_tree)
        m_tree->AddObserver(this);
}

TFolderIndex::~TFolderIndex()
{
    if (m_tree)
        m_tree->RemoveObserver(this);
}

TLibNode* TFolderIndex::Find(TLibNode* Start, const QString& Path)
{
    if (!Start || !Start->Folder())
        return nullptr;
    if (!m_valid || Start != m_start || !m_tree || m_tree->Count() != m_treeCount)
        rebuild(Start);
    const auto it = m_nodes.constFind(Path);
    if (it == m_nodes.constEnd())
        return nullptr;
    return it.value() ? it.value() : FindFolderNode(Start, Path);
}

void TFolderIndex::Added(TLibNode* Node)
{
    if (!m_valid || !m_tree || m_tree->Count() != m_treeCount + 1 || !Node->HasAsParent(m_start)) {
        m_valid = false;
        return;
    }
    ++m_treeCount;
    const TLibFolder* folder = Node->Folder();
    insert(RealPath(folder), Node);
    insert(LibraryPath(folder), Node);
}

void TFolderIndex::BeforeReset()
{
    m_valid = false;
}

void TFolderIndex::BeforeDestroy(TLibNode*)
{
    m_valid = false;
}

void TFolderIndex::TreeDestroyed(TLibTree*)
{
    m_tree = nullptr;
    m_valid = false;
}

// The paths of a node are those of its parent and its name, so each is one concatenation.
void TFolderIndex::rebuild(TLibNode* Start)
{
    m_nodes.clear();
    m_start = Start;
    m_treeCount = m_tree ? m_tree->Count() : 0;
    struct Pending
    {
        TLibNode* Node;
        QString Real;
        QString Library;
    };
    std::vector<Pending> pending { { Start, RealPath(Start->Folder()), LibraryPath(Start->Folder()) } };
    while (!pending.empty()) {
        Pending p = std::move(pending.back());
        pending.pop_back();
        for (int i = 0; i < p.Node->Count(); ++i) {
            TLibNode* child = p.Node->Item(i);
            if (const TLibFolder* f = child->Folder())
                pending.push_back({ child, p.Real + f->Name + u'/', p.Library + f->Name + u'\\' });
        }
        insert(p.Real, p.Node);
        insert(p.Library, p.Node);
    }
    m_valid = true;
}

void TFolderIndex::insert(const QString& Path, TLibNode* Node)
{
    auto it = m_nodes.find(Path);
    if (it == m_nodes.end())
        m_nodes.insert(Path, Node);
    else if (it.value() != Node)
        it.value() = nullptr;
}
