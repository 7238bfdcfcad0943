// kx_frmMain_Languages.cpp: the main window's language commands
#include "kx_frmMain.h"
#include "kx_gui_MultiLang.h"

void TfrmMain::miExpLngClick()
{
    MultiLang->ExportLanguage(true);
}

void TfrmMain::miLoadOriginalLanguageClick()
{
    MultiLang->LoadOriginalLanguage();
}
