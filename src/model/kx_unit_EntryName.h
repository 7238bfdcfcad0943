// kx_unit_EntryName.h: the name of a library entry, kept compactly in the entry pool
#pragma once
#include <QStringView>
#include <cstring>

/// Millions of entries each paid for a QString: a 24-byte handle and a heap block with its
/// own header. The name's UTF-16 units sit instead in one pool block behind one pointer,
/// after the length; an empty name holds no block. Views stay valid until the next Assign.
class TEntryName
{
public:
    TEntryName() = default;
    TEntryName(const TEntryName&) = delete;
    TEntryName& operator=(const TEntryName&) = delete;
    ~TEntryName();

    // Inline: every sort and look-up of names reads it.
    QStringView View() const
    {
        if (!m_block)
            return {};
        return QStringView(m_block + kLengthUnits, LengthOf(m_block));
    }
    void Assign(QStringView Text);

private:
    static constexpr qsizetype kLengthUnits = sizeof(qint32) / sizeof(char16_t);

    static qint32 LengthOf(const char16_t* Block)
    {
        qint32 length;
        std::memcpy(&length, Block, sizeof length);
        return length;
    }

    char16_t* m_block = nullptr; // the length as a qint32, then the units
};
