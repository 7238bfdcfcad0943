// kx_frmMain_Collections.cpp: the main window's collections commands
#include "kx_frmMain.h"

// Empty until their commands are built: the menu items and tool buttons exist and do nothing.

void TfrmMain::miColAddClick() { }

void TfrmMain::miColAddSubClick() { }

void TfrmMain::miColNewMemoClick() { }

void TfrmMain::miColRenClick() { }

void TfrmMain::miColDelClick() { }

void TfrmMain::miColPropClick() { }

void TfrmMain::miColRunClick() { }
