// kx_frmHandlers.cpp: the handlers dialog: switching file handlers on and off, editing their extensions
#include "gui/settings/kx_frmHandlers.h"
#include "app/kx_unit_Session.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lists the session's handlers in a tree and passes each edit straight on, without waiting for OK.
// A change in the first column goes to Check, F2 or a double click goes to EditExt, and Defaults
// reloads the handlers. The rows are rebuilt from the session on every show and after Defaults, so
// the tree holds no state that must be saved on closing.
TfrmHandlers::TfrmHandlers(TSession& Session, QWidget* Parent)
    : QDialog(Parent)
    , m_session(Session)
{
    setObjectName(QStringLiteral("frmHandlers"));
    setWindowTitle(QStringLiteral("Handlers"));
    resize(464, 291);
    auto* layout = new QVBoxLayout(this);
    lv_ext = new QTreeWidget(this);
    lv_ext->setObjectName(QStringLiteral("lv_ext"));
    lv_ext->setRootIsDecorated(false);
    lv_ext->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv_ext->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_ext->setHeaderLabels(
        { QStringLiteral("Handler"), QStringLiteral("Description"), QStringLiteral("File Extensions") });
    lv_ext->setColumnWidth(0, 100);
    lv_ext->setColumnWidth(1, 150);
    lv_ext->setColumnWidth(2, 200);
    layout->addWidget(lv_ext, 1);
    // An empty page control that shows nothing; kept for the translations that name it.
    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pages->hide();
    Buttons = AddDialogButtons(this, layout);
    Buttons.panBtn->setFixedHeight(44);
    btnDefaults = new QPushButton(QStringLiteral("Defaults"), Buttons.panBtn);
    btnDefaults->setObjectName(QStringLiteral("btnDefaults"));
    Buttons.Layout->insertWidget(0, btnDefaults);

    // F2 works wherever the focus is in the dialog.
    auto* edit = new QAction(this);
    edit->setShortcut(QKeySequence(Qt::Key_F2));
    edit->setShortcutContext(Qt::WindowShortcut);
    // A shortcut is live only once its action belongs to a widget; the action has no button or
    // menu here.
    addAction(edit);
    connect(edit, &QAction::triggered, this, &TfrmHandlers::lv_extDblClick);
    connect(lv_ext, &QTreeWidget::itemChanged, this, &TfrmHandlers::lv_extChange);
    connect(lv_ext, &QTreeWidget::itemDoubleClicked, this, &TfrmHandlers::lv_extDblClick);
    connect(btnDefaults, &QPushButton::clicked, this, &TfrmHandlers::btnDefaultsClick);
    KeepFormPosition(this);
}

void TfrmHandlers::fillView()
{
    // Filling the rows and setting their tooltips raises itemChanged, which would reach
    // lv_extChange as if the user had made the change. The blocker lifts itself when the method
    // returns.
    const QSignalBlocker blocker(lv_ext);
    LoadView(m_session.Handlers, lv_ext);
    for (int i = 0; i < lv_ext->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lv_ext->topLevelItem(i);
        const QString tip = GetInfoTip(row);
        for (int c = 0; c < lv_ext->columnCount(); ++c)
            row->setToolTip(c, tip);
    }
}

void TfrmHandlers::FormShow()
{
    fillView();
}

void TfrmHandlers::showEvent(QShowEvent* Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

void TfrmHandlers::lv_extChange(QTreeWidgetItem* Row, int Column)
{
    // Texts in the other columns raise the same signal, for instance new extensions in column 2,
    // and must not reach Check.
    if (Column == 0)
        Check(Row);
}

void TfrmHandlers::lv_extDblClick()
{
    // Works on the current row rather than the signal's arguments, so F2 and the double click can
    // share it. An empty list has no current row.
    if (QTreeWidgetItem* row = lv_ext->currentItem())
        EditExt(row, m_editor);
}

void TfrmHandlers::btnDefaultsClick()
{
    m_session.Handlers.LoadDefaultHandlers();
    fillView();
}
