// kx_unit_OnlyHere.cpp: the files of some volumes that have no copy on any other volume
#include "search/kx_unit_OnlyHere.h"
#include "base/kx_unit_TextCompare.h"
#include "model/kx_unit_Checksum.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibEntryList.h"
#include "model/kx_unit_LibTree.h"
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace {

struct TContentKey
{
    TChecksum Sum;
    qint64 Size;
    bool operator==(const TContentKey&) const = default;
};

struct TContentHash
{
    size_t operator()(const TContentKey& k) const
    {
        return size_t(k.Sum.High * 0x9E3779B97F4A7C15ull ^ k.Sum.Low ^ quint64(k.Size) << 1 ^ quint64(k.Sum.Kind));
    }
};

struct TNameKey
{
    QString Name;
    qint64 Size;
};

struct TNameHash
{
    size_t operator()(const TNameKey& k) const { return TLibEntryList::NameHash(k.Name) ^ size_t(k.Size); }
};

struct TNameEqual
{
    bool operator()(const TNameKey& a, const TNameKey& b) const { return a.Size == b.Size && SameText(a.Name, b.Name); }
};

// Calls Visit for every content entry of the volume below Top.
void forEachFile(TLibNode* Top, const std::function<void(const TLibFolderItem&)>& Visit)
{
    const TLibNode* end = Top->GetNextSibling();
    for (TLibNode* n = Top; n && n != end; n = n->GetNext()) {
        if (const TLibFolder* folder = n->Folder())
            for (int i = 0; i < folder->Count(); ++i)
                if (IsContentEntry(*folder->Items(i)))
                    Visit(*folder->Items(i));
    }
}

TChecksum checksumOf(const TLibFolderItem& Entry, int& Malformed)
{
    const TEntryChecksum c = ReadEntryChecksum(Entry);
    if (c.State == TChecksumState::Malformed)
        ++Malformed;
    return c.State == TChecksumState::Present ? c.Value : TChecksum {};
}

} // namespace

TOnlyHereResult FindOnlyHere(const TLibTree& Tree, const std::vector<TLibNode*>& Selected)
{
    TOnlyHereResult result;
    std::vector<TLibNode*> volumes;
    for (TLibNode* node : Selected)
        if (node && node->Owner() == &Tree
            && std::find(volumes.begin(), volumes.end(), RootNode(node)) == volumes.end())
            volumes.push_back(RootNode(node));

    // What the other volumes hold: contents by checksum, and for each name and size the kinds
    // of checksum their files carry (a file there without one matches by name and size alone).
    std::unordered_set<TContentKey, TContentHash> contents;
    std::unordered_multimap<TNameKey, TChecksum, TNameHash, TNameEqual> names;
    for (int i = 0; i < Tree.TopCount(); ++i) {
        TLibNode* top = Tree.Child(nullptr, i);
        if (std::find(volumes.begin(), volumes.end(), top) != volumes.end())
            continue;
        forEachFile(top, [&](const TLibFolderItem& e) {
            const TChecksum sum = checksumOf(e, result.MalformedChecksums);
            if (sum.Kind != TChecksumKind::None)
                contents.insert({ sum, e.Size });
            names.emplace(TNameKey { e.Name().toString(), e.Size }, sum);
        });
    }

    for (TLibNode* volume : volumes) {
        forEachFile(volume, [&](const TLibFolderItem& e) {
            const TChecksum sum = checksumOf(e, result.MalformedChecksums);
            const bool hasSum = sum.Kind != TChecksumKind::None;
            if (hasSum && contents.count({ sum, e.Size }))
                return;
            const auto [first, last] = names.equal_range(TNameKey { e.Name().toString(), e.Size });
            // A file of that name and size whose checksum of the same kind differs is no copy.
            const bool copied
                = std::any_of(first, last, [&](const auto& other) { return !hasSum || other.second.Kind != sum.Kind; });
            if (copied)
                return;
            result.Rows.push_back({ &e, hasSum });
            result.TotalSize += e.Size;
        });
    }
    return result;
}
