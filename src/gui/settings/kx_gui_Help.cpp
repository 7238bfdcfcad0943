// kx_gui_Help.cpp: opening the program's manual
#include "gui/settings/kx_gui_Help.h"
#include "lang/kx_unit_Texts.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_HelpFile.h"
#include "platform/kx_unit_Shell.h"
#include <QFileInfo>

void ShowHelpContents()
{
    // A language may name a manual of its own; one that is not there gives way to the program's.
    QString file = ManualFile();
    if (!QFileInfo(file).isFile())
        file = HelpFileName();
    if (file.isEmpty()) {
        ShowErrorText(FormatText(GetText(QStringLiteral("errFNF")), { HelpFolders().value(0) + HelpStartPage }));
        return;
    }
    if (!OpenWithShell(file))
        ShowErrorText(FormatText(GetText(QStringLiteral("errNoBrowser")), { file }));
}
