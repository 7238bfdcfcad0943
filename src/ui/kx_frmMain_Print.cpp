// kx_frmMain_Print.cpp: the main window's cover printing command
#include "kx_frmMain.h"

// Empty until their commands are built: the menu items and tool buttons exist and do nothing.

void TfrmMain::tbPrintClick() { }
