// kx_frmMain_Start.cpp: the ways to begin: the empty library's view over the file list, and a
// folder dropped on the window from a file manager
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_EmptyLibraryView.h"
#include "gui/scan/kx_frmNewVolume.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The folder a drag from a file manager carries, or empty: one local folder only.
QString draggedFolder(const QMimeData* Data)
{
    if (!Data || !Data->hasUrls() || Data->urls().size() != 1)
        return QString();
    const QUrl url = Data->urls().first();
    if (!url.isLocalFile())
        return QString();
    const QFileInfo folder(url.toLocalFile());
    return folder.isDir() ? folder.absoluteFilePath() : QString();
}

} // namespace

void TfrmMain::createEmptyLibraryView()
{
    lvEmpty = new TEmptyLibraryView(lvStack);
    lvEmpty->Cover(lvStack);
    connect(lvEmpty->btnEmptyAdd, &QPushButton::clicked, this, &TfrmMain::tbAddClick);
    connect(lvEmpty->btnEmptyOpen, &QPushButton::clicked, this, &TfrmMain::tbOpenClick);
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        connect(m_treeModel, signal, this, &TfrmMain::UpdateEmptyLibraryView);
    connect(m_treeModel, &QAbstractItemModel::modelReset, this, &TfrmMain::UpdateEmptyLibraryView);
    setAcceptDrops(true);
}

void TfrmMain::UpdateEmptyLibraryView()
{
    const bool empty = Session.VolumeTree.TopCount() == 0;
    if (empty)
        lvEmpty->SetRecentItems(miReopen->actions());
    lvEmpty->setVisible(empty);
}

void TfrmMain::AddVolumeFrom(const QString& Folder)
{
    NewVolumeDialog()->GivenFolder = Folder;
    tbAddClick();
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* Event)
{
    if (Action(QStringLiteral("tbAdd"))->isEnabled() && !draggedFolder(Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* Event)
{
    const QString folder = draggedFolder(Event->mimeData());
    if (folder.isEmpty() || !Action(QStringLiteral("tbAdd"))->isEnabled())
        return;
    Event->acceptProposedAction();
    // The file manager waits for the drop to finish: the dialog opens after it has.
    QMetaObject::invokeMethod(
        this, [this, folder] { AddVolumeFrom(folder); }, Qt::QueuedConnection);
}
