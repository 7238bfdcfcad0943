// kx_unit_EntryName.cpp: the name of a library entry, kept compactly in the entry pool
#include "model/kx_unit_EntryName.h"
#include "model/kx_unit_EntryPool.h"
#include <cstring>

namespace {

// The length, then the units.
std::size_t bytesFor(qsizetype Length)
{
    return sizeof(qint32) + std::size_t(Length) * sizeof(char16_t);
}

} // namespace

TEntryName::~TEntryName()
{
    if (m_block)
        EntryPool::Release(m_block, bytesFor(LengthOf(m_block)));
}

void TEntryName::Assign(QStringView Text)
{
    // The new block first: Text may be a view of the old one.
    char16_t* block = nullptr;
    if (!Text.isEmpty()) {
        const qint32 length = qint32(Text.size());
        block = static_cast<char16_t*>(EntryPool::Allocate(bytesFor(length)));
        std::memcpy(block, &length, sizeof length);
        std::memcpy(block + kLengthUnits, Text.utf16(), std::size_t(length) * sizeof(char16_t));
    }
    if (m_block)
        EntryPool::Release(m_block, bytesFor(LengthOf(m_block)));
    m_block = block;
}
