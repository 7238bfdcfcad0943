// kx_frmMain_Exchange.cpp: the main window's text export and import commands
#include "kx_frmMain.h"

// Empty until their commands are built: the menu items and tool buttons exist and do nothing.

void TfrmMain::miImpTextClick() { }

void TfrmMain::miExportClick() { }

void TfrmMain::AsText1Click() { }

void TfrmMain::ExportSearchRows(const std::vector<TSearchRow>&) { }
