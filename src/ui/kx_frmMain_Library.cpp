// kx_frmMain_Library.cpp: the main window's library commands: new, open, save, close, import, delete, properties
#include "kx_frmMain.h"

// Empty until their commands are built: the menu items and tool buttons exist and do nothing.

void TfrmMain::tbNewClick() { }

void TfrmMain::tbOpenClick() { }

void TfrmMain::tbReloadClick() { }

void TfrmMain::tbSaveClick() { }

void TfrmMain::tbSaveAsClick() { }

void TfrmMain::miLPropertiesClick() { }

void TfrmMain::miImpLibrabryClick() { }

void TfrmMain::miCloseClick() { }

void TfrmMain::pmLVPropertiesClick() { }

void TfrmMain::pmLVOpenClick() { }

void TfrmMain::tbDelClick() { }

void TfrmMain::pmLVRealSourceClick() { }
