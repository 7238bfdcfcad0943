// kx_frmMain_Languages.cpp: the main window's language commands
#include "gui/lang/kx_gui_MultiLang.h"
#include "gui/main/kx_frmMain.h"

void TfrmMain::miExpLngClick()
{
    MultiLang->ExportLanguage(true);
}

void TfrmMain::miLoadOriginalLanguageClick()
{
    MultiLang->LoadOriginalLanguage();
}
