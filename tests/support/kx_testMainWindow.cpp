// kx_testMainWindow.cpp: the main window as the window tests start it
#include "kx_testMainWindow.h"
#include "app/kx_unit_Session.h"
#include "gui/main/kx_frmMain.h"
#include "platform/kx_unit_AppPaths.h"
#include "platform/kx_unit_KeyStore.h"
#include <QFile>

void TMainWindowDeleter::operator()(TfrmMain* Window) const
{
    TSession* session = &Window->Session;
    delete Window;
    delete session;
}

TTestMainWindow NewMainWindow()
{
    auto session = std::make_unique<TSession>();
    TTestMainWindow window(new TfrmMain(*session));
    session.release(); // the window's deleter owns it now
    return window;
}

TTestMainWindow NewTestMainWindow()
{
    QFile::remove(KeyStoreFile());
    TKeyStore::Reset();
    TTestMainWindow window = NewMainWindow();
    GlobalData->ActionEndBeep = false;
    return window;
}
