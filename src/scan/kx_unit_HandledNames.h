// kx_unit_HandledNames.h: which file names an active handler may claim, answered without asking each handler
#pragma once
#include <QString>
#include <QStringView>
#include <unordered_set>

class THandlerList;

/// The last extensions (".mp3", ".gz" of ".tar.gz") of the active handlers, case folded. A file
/// whose name does not end in one of them is claimed by no active handler, so a scan records
/// it without asking every handler; one that does is still asked, as only the handlers know
/// their whole rule. Taken from the handlers as they stand: build it again when they change.
class THandledNames
{
public:
    THandledNames() = default;
    explicit THandledNames(const THandlerList& Handlers);

    /// False only when no active handler claims FileName.
    bool MayBeClaimed(QStringView FileName) const;

private:
    struct FoldedHash
    {
        using is_transparent = void;
        size_t operator()(QStringView Text) const;
    };
    struct FoldedEqual
    {
        using is_transparent = void;
        bool operator()(QStringView A, QStringView B) const;
    };
    std::unordered_set<QString, FoldedHash, FoldedEqual> m_extensions;
};
