// kx_frmMain_Languages.cpp: the main window's language commands
#include "kx_frmMain.h"

// Empty until their commands are built: the menu items and tool buttons exist and do nothing.

void TfrmMain::miExpLngClick() { }

void TfrmMain::miLoadOriginalLanguageClick() { }
