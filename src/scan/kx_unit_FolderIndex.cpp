// kx_unit_FolderIndex.cpp: path index of the volume being scanned
#include "kx_unit_FolderIndex.h"
#include "kx_unit_LibClasses.h"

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

void TFolderIndex::rebuild(TLibNode* Start)
{
    m_nodes.clear();
    m_start = Start;
    m_treeCount = m_tree ? m_tree->Count() : 0;
    for (TLibNode* node = Start; node && (node == Start || node->HasAsParent(Start)); node = node->GetNext()) {
        if (const TLibFolder* folder = node->Folder()) {
            insert(RealPath(folder), node);
            insert(LibraryPath(folder), node);
        }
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
