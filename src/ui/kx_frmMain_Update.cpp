// kx_frmMain_Update.cpp: the main window's update-volume command
#include "kx_frmMain.h"

// Empty until their commands are built: the menu items and tool buttons exist and do nothing.

void TfrmMain::miVUpdateClick() { }
