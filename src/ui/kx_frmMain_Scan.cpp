// kx_frmMain_Scan.cpp: the main window's add-volume command
#include "kx_frmMain.h"

// Empty until their commands are built: the menu items and tool buttons exist and do nothing.

void TfrmMain::tbAddClick() { }
