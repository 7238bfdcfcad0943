// kx_frmMain_Search.cpp: the main window's search commands
#include "kx_frmMain.h"

// Empty until their commands are built: the menu items and tool buttons exist and do nothing.

void TfrmMain::pmTvSearchClick() { }

void TfrmMain::pmLVSearchByClick() { }

void TfrmMain::pmLVSearchDuplicatesClick() { }

void TfrmMain::tbFindClick() { }
