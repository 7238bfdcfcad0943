// kx_frmMain_Mount.cpp: Volume → Open as Folder: the saved library, or the selected volume,
// mounted read-only and shown in the desktop's file manager
#include "base/kx_unit_Error.h"
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_FolderMounts.h"
#include "lang/kx_unit_Texts.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_Shell.h"

void TfrmMain::miVOpenFolderClick()
{
    // The mount reads the library file: what is not saved yet cannot be in it.
    if (Session.Library->FileName.isEmpty()) {
        ShowErrorText(GetText(QStringLiteral("errMountUnsaved")));
        return;
    }
    TLibNode* selected = SelectedNode();
    const QString volume = selected && selected->Folder() ? RootNode(selected)->Folder()->Name : QString();
    QString folder;
    try {
        folder = m_folderMounts->Mount(Session.Library->FileName, volume);
    } catch (const EKavorex& e) {
        ShowErrorText(FormatText(GetText(QStringLiteral("errMountFailed")), { e.Message() }));
        return;
    }
    if (!OpenWithShell(folder))
        ShowErrorText(FormatText(GetText(QStringLiteral("errNoBrowser")), { folder }));
}
