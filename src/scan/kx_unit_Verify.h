// kx_unit_Verify.h: checks a volume against its medium without changing the library
#pragma once
#include <QString>
#include <array>
#include <vector>

class TLibNode;
class TProgress;

enum class TVerifyKind {
    Missing, // in the library, not on the medium
    New, // on the medium, not in the library
    Changed, // size or date differs
    Damaged, // size and date equal, the content checksum differs
    Unreadable, // could not be read (a file to checksum, or a folder of the walk)
};
inline constexpr int kVerifyKinds = 5;

struct TVerifyFinding
{
    TVerifyKind Kind;
    QString Path; // relative to the volume's top, names separated by "/"
};

struct TVerifyReport
{
    std::vector<TVerifyFinding> Findings; // in the order of the walk; the missing ones last, sorted
    std::array<int, kVerifyKinds> Counts {}; // by TVerifyKind
    int Same = 0;
    int MalformedChecksums = 0; // lines that could not be trusted; those files were compared without
    bool Stopped = false;
    bool AllSame() const { return Findings.empty() && !Stopped; }
};

/// The word a finding is printed with ("missing", "new", "changed", "damaged", "unreadable").
QString VerifyKindName(TVerifyKind Kind);

/// Walks Source and compares every file with the entry of the same path in Volume's subtree
/// (a volume root). Reads a file only where its entry holds a content checksum and size and
/// date are the same. Runs as an action of Progress; Stop ends it with Stopped set.
TVerifyReport VerifyVolume(TLibNode* Volume, const QString& Source, TProgress& Progress);
