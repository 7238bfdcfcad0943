// kx_frmMain_Undo.cpp: Edit → Undo and Redo of the library edits a user makes by hand
#include "gui/main/kx_frmMain.h"
#include "gui/main/kx_gui_LibraryUndo.h"
#include <QAction>
#include <QTreeView>
#include <QUndoStack>

void TfrmMain::createUndo()
{
    m_undo = new QUndoStack(this);
    m_undo->setObjectName(QStringLiteral("undoStack"));
    m_undoGuard = std::make_unique<TUndoGuard>(*m_undo, [this] { m_changedBeyondUndo = true; });
    Session.VolumeTree.AddObserver(m_undoGuard.get());
    Session.CollectionTree.AddObserver(m_undoGuard.get());
    connect(m_undo, &QUndoStack::indexChanged, this, &TfrmMain::undoIndexChanged);
    QAction* undo = Action(QStringLiteral("miUndo"));
    QAction* redo = Action(QStringLiteral("miRedo"));
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
}

void TfrmMain::miUndoClick()
{
    // Steps write into the library, which a running action walks.
    if (!refusedWhileActionRuns())
        m_undo->undo();
}

void TfrmMain::miRedoClick()
{
    if (!refusedWhileActionRuns())
        m_undo->redo();
}

void TfrmMain::PushEdit(const QString& Text, const TLibraryTexts& Before, bool WasModified)
{
    TLibraryTexts after = Before.Now();
    if (after == Before)
        return;
    PushStep(new TLibraryEdit(Text, Before, std::move(after), [this] { refreshAfterUndo(); }), WasModified);
}

void TfrmMain::PushStep(QUndoCommand* Step, bool WasModified)
{
    // Changes made before the first step that the stack cannot take back keep the mark.
    if (m_undo->isClean() && WasModified)
        m_changedBeyondUndo = true;
    m_undo->push(Step);
}

void TfrmMain::ResetUndo()
{
    m_undo->clear();
    m_changedBeyondUndo = false;
}

void TfrmMain::ForgetUndo()
{
    m_changedBeyondUndo = true;
    m_undo->clear();
}

void TfrmMain::undoIndexChanged()
{
    // Emptied by a guard or a reset: the library's mark is what those left.
    if (m_undo->count() == 0)
        return;
    Session.Library->Modified = !m_undo->isClean() || m_changedBeyondUndo;
}

void TfrmMain::refreshAfterDeletion()
{
    refreshAfterUndo();
    FillList(SelectedNode(), true);
}

void TfrmMain::refreshAfterUndo()
{
    // A volume's new name moves it among its siblings when the tree is kept sorted.
    TLibNode* selected = SelectedNode();
    Session.VolumeTree.Sort(nullptr, Session.AlphaSort);
    tvNodes->viewport()->update();
    tvCol->viewport()->update();
    if (selected)
        SelectNode(selected);
}
