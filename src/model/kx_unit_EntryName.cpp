// kx_unit_EntryName.cpp: the name of a library entry, kept compactly in the entry pool
#include "model/kx_unit_EntryName.h"
#include "model/kx_unit_EntryPool.h"
#include <cstring>

namespace {

constexpr qsizetype kLengthUnits = sizeof(qint32) / sizeof(char16_t);

qint32 lengthOf(const char16_t* Block)
{
    qint32 length;
    std::memcpy(&length, Block, sizeof length);
    return length;
}

std::size_t bytesFor(qsizetype Length)
{
    return std::size_t(kLengthUnits + Length) * sizeof(char16_t);
}

} // namespace

TEntryName::~TEntryName()
{
    if (m_block)
        EntryPool::Release(m_block, bytesFor(lengthOf(m_block)));
}

QStringView TEntryName::View() const
{
    if (!m_block)
        return {};
    return QStringView(m_block + kLengthUnits, lengthOf(m_block));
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
        EntryPool::Release(m_block, bytesFor(lengthOf(m_block)));
    m_block = block;
}
