// kx_benchMillionLibrary.h: the library of a million entries the search benchmarks run over
#pragma once
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibTree.h"
#include "search/kx_unit_Search.h"
#include <QCoreApplication>
#include <functional>
#include <memory>

constexpr int kBenchVolumes = 10;
constexpr int kBenchFoldersPerVolume = 1000;
constexpr int kBenchFilesPerFolder = 100; // 10 * 1000 * 100 = 1 000 000 entries

// Counts the status refreshes, standing in for the window (no widgets in these programs).
class TBenchStatusCounter final : public TSearchProgress
{
public:
    int Refreshes = 0;
    void ShowSearchStatus(const QString&) override { ++Refreshes; }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

// Volumes "Volume N" of folders "Folder NNNN"; AddFile puts the file numbered Serial into Folder.
inline void BuildBenchLibrary(TLibTree* Tree, const std::function<void(TLibFolder& Folder, quint64 Serial)>& AddFile)
{
    Tree->BeginUpdate();
    quint64 serial = 0;
    for (int v = 0; v < kBenchVolumes; ++v) {
        auto root = std::make_unique<TLibFolder>();
        root->Name = QStringLiteral("Volume %1").arg(v);
        TLibNode* volume = AddFolderNode(Tree, nullptr, std::move(root));
        for (int f = 0; f < kBenchFoldersPerVolume; ++f) {
            const QString folderName = QStringLiteral("Folder %1").arg(f, 4, 10, QChar(u'0'));
            volume->Folder()->Add(TLibFolderItem::NewFolder(folderName, 45000));
            auto folder = std::make_unique<TLibFolder>();
            folder->Name = folderName;
            TLibFolder* target = AddFolderNode(Tree, volume, std::move(folder))->Folder();
            for (int i = 0; i < kBenchFilesPerFolder; ++i, ++serial)
                AddFile(*target, serial);
        }
    }
    Tree->EndUpdate();
}
