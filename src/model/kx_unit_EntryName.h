// kx_unit_EntryName.h: the name of a library entry, kept compactly in the entry pool
#pragma once
#include <QStringView>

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

    QStringView View() const;
    void Assign(QStringView Text);

private:
    char16_t* m_block = nullptr; // the length as a qint32, then the units
};
