// kx_frmMain_Search.cpp: the main window's search commands
#include "gui/main/kx_frmMain.h"
#include "gui/search/kx_frmSearch.h"

void TfrmMain::tbFindClick()
{
    frmSearch->ShowFind();
}

// The tree's search looks only below the nodes selected there.
void TfrmMain::pmTvSearchClick()
{
    frmSearch->ShowFind(!SelectedNodes().isEmpty());
}

void TfrmMain::pmLVSearchByClick()
{
    if (const TLibFolderItem* entry = SelectedEntry())
        frmSearch->ShowSearchBy(entry->Name().toString());
}

void TfrmMain::pmLVSearchDuplicatesClick()
{
    if (const TLibFolderItem* entry = SelectedEntry())
        frmSearch->ShowSearchDuplicates(entry->Name().toString());
}
