// kx_frmMain_Print.cpp: the main window's cover printing command
#include "gui/main/kx_frmMain.h"
#include "gui/print/kx_frmPrintCover.h"

// Opens the cover window, created on first use and kept, with the selected node's folder, or null,
// and the names of the listed entries in row order.
void TfrmMain::tbPrintClick()
{
    if (!frmPrintCover)
        frmPrintCover = new TfrmPrintCover(Session, this);
    QStringList captions;
    for (int row = 0; row < m_listModel->rowCount(); ++row)
        captions << m_listModel->CellText(m_listModel->Entry(row), flcName);
    const TLibNode* node = SelectedNode();
    frmPrintCover->Execute(node ? node->Folder() : nullptr, captions);
}
