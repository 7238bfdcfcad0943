// kx_testMainWindow.cpp: the main window as the window tests start it
#include "kx_testMainWindow.h"
#include "app/kx_unit_Session.h"
#include "gui/main/kx_frmMain.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_KeyStore.h"
#include <QFile>

std::unique_ptr<TfrmMain> NewTestMainWindow()
{
    QFile::remove(KeyStoreFile());
    TKeyStore::Reset();
    auto window = std::make_unique<TfrmMain>();
    GlobalData->ActionEndBeep = false;
    return window;
}
