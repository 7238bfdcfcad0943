// kx_gui_ListEditors.cpp: the main window's list editors, for dialogs that offer them beside their own lists
#include "gui/settings/kx_gui_ListEditors.h"
#include "gui/main/kx_frmMain.h"

namespace {

TfrmMain* mainWindow()
{
    return GlobalData ? dynamic_cast<TfrmMain*>(GlobalData->View) : nullptr;
}

} // namespace

bool EditCategories()
{
    TfrmMain* w = mainWindow();
    return w && w->EditCategories();
}

bool EditLocations()
{
    TfrmMain* w = mainWindow();
    return w && w->EditLocations();
}
