// kx_gui_FolderMounts.h: the window's mounts of the library as folders (Volume → Open as Folder)
#pragma once
#include "model/kx_unit_LibTree.h"
#include <QString>
#include <memory>
#include <vector>

class QProcess;

/// Each mount is a `kavorex-cli mount --foreground` of the saved library file, in a folder of
/// its own below the user's runtime folder, so the window's library is never read from
/// another thread. Every mount ends (and its folder goes) when the volume tree is cleared,
/// that is when the library is closed or replaced, and when this object goes with the window.
class TFolderMounts final : public TTreeObserver
{
public:
    /// Program: the kavorex-cli to run.
    TFolderMounts(TLibTree& Volumes, const QString& Program);
    ~TFolderMounts() override;
    TFolderMounts(const TFolderMounts&) = delete;
    TFolderMounts& operator=(const TFolderMounts&) = delete;

    /// Mounts LibraryFile (only the volume titled Volume, when not empty) and returns the
    /// folder, once the mount is there; a mount of the same file and volume that is still
    /// there is reused. Throws EKavorex with the program's own reason when it fails.
    QString Mount(const QString& LibraryFile, const QString& Volume);
    void EndAll();
    int Count() const { return int(m_mounts.size()); }

    void BeforeDestroy(TLibNode* Node) override;
    void TreeDestroyed(TLibTree* Tree) override;

private:
    struct TMount
    {
        QString LibraryFile;
        QString Volume;
        QString Folder;
        std::unique_ptr<QProcess> Process;
    };
    void end(TMount& Mount);
    TLibTree* m_volumes; // not owned; nullptr once the tree went
    QString m_program;
    std::vector<TMount> m_mounts;
};

/// The kavorex-cli beside this program, else the one on the PATH.
QString CliProgram();
