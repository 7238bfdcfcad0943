// kx_gui_Help.cpp: opening the program's manual
#include "kx_gui_Help.h"
#include "kx_unit_Ask.h"
#include "kx_unit_Globals.h"
#include "kx_unit_HelpFile.h"
#include "kx_unit_Shell.h"

// Opens the manual through the shell; an empty file name instead brings an error naming the start
// page in the first help folder.
void ShowHelpContents()
{
    const QString file = HelpFileName();
    if (file.isEmpty()) {
        ShowErrorText(FormatText(GetText(QStringLiteral("errFNF")), { HelpFolders().value(0) + HelpStartPage }));
        return;
    }
    OpenWithShell(file);
}
