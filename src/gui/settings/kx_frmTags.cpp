// kx_frmTags.cpp: the editor of the tag captions, a key and caption table
#include "gui/settings/kx_frmTags.h"
#include "app/kx_unit_ListEdit.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include "gui/settings/kx_gui_Help.h"
#include "platform/kx_unit_Ask.h"
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

// Edits "key=caption" lines as a two-column table in a modal dialog. Execute fills the table
// through SetLines, runs the dialog and, only when it is accepted, reads the table back through
// Lines. The table is the sole store while the dialog is open, so Load, Add and Delete change
// nothing of the caller's until then. Load and Save go through the same two conversions, SetLines
// and Lines.
TfrmTags::TfrmTags(QWidget* Parent)
    : QDialog(Parent)
{
    // KeepFormPosition builds its storage key from this name, so another name would lose the
    // stored placement.
    setObjectName(QStringLiteral("frmTags"));
    setWindowTitle(QStringLiteral("Tags"));
    // Holds only until a placement is stored; the stored one replaces it on showing.
    resize(400, 380);
    auto* layout = new QVBoxLayout(this);
    tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("tb"));
    tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto action = [this](const char* Name, const QString& Text, QStyle::StandardPixmap Icon, const QKeySequence& Key) {
        QAction* a = tb->addAction(style()->standardIcon(Icon), Text);
        a->setObjectName(QString::fromLatin1(Name));
        a->setToolTip(Text);
        if (!Key.isEmpty()) {
            // Keys work wherever the focus is in the dialog.
            a->setShortcut(Key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        return a;
    };
    tbLoad = action("tbLoad", QStringLiteral("Load"), QStyle::SP_DialogOpenButton, {});
    tbSave = action("tbSave", QStringLiteral("Save"), QStyle::SP_DialogSaveButton, {});
    tb->addSeparator();
    tbAdd = action("tbAdd", QStringLiteral("Add"), QStyle::SP_FileDialogNewFolder, QKeySequence(Qt::Key_F3));
    tbDelete = action("tbDelete", QStringLiteral("Delete"), QStyle::SP_TrashIcon, QKeySequence(Qt::Key_F4));
    tb->addSeparator();
    tbHelp = action("tbHelp", QStringLiteral("Help"), QStyle::SP_DialogHelpButton, {});
    layout->addWidget(tb);
    vle = new QTableWidget(0, 2, this);
    vle->setObjectName(QStringLiteral("vle"));
    vle->setHorizontalHeaderLabels({ QStringLiteral("Key"), QStringLiteral("Caption") });
    vle->setColumnWidth(0, 150);
    vle->setColumnWidth(1, 205);
    vle->horizontalHeader()->setStretchLastSection(true);
    vle->verticalHeader()->hide();
    vle->setSelectionBehavior(QAbstractItemView::SelectRows);
    vle->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(vle, 1);
    Buttons = AddDialogButtons(this, layout);
    connect(tbLoad, &QAction::triggered, this, &TfrmTags::tbLoadClick);
    connect(tbSave, &QAction::triggered, this, &TfrmTags::tbSaveClick);
    connect(tbAdd, &QAction::triggered, this, &TfrmTags::tbAddClick);
    connect(tbDelete, &QAction::triggered, this, &TfrmTags::tbDeleteClick);
    connect(tbHelp, &QAction::triggered, this, [] { ShowHelpContents(); });
    KeepFormPosition(this);
}

bool TfrmTags::Execute(QStringList& Lines)
{
    SetLines(Lines);
    if (exec() != QDialog::Accepted)
        return false;
    // The parameter hides the method of the same name, hence this->.
    Lines = this->Lines();
    return true;
}

// Joins each row in table order. A row with an empty key is left out, whatever its caption; a
// missing cell counts as empty text.
QStringList TfrmTags::Lines() const
{
    QStringList lines;
    for (int r = 0; r < vle->rowCount(); ++r) {
        const QTableWidgetItem* key = vle->item(r, 0);
        const QTableWidgetItem* caption = vle->item(r, 1);
        const QString k = key ? key->text() : QString();
        if (!k.isEmpty())
            lines << k + u'=' + (caption ? caption->text() : QString());
    }
    return lines;
}

// Replaces the whole table. Only the first "=" separates: "a=b=c" becomes key "a" with caption
// "b=c", which Lines joins to the same text again. Empty lines make no row.
void TfrmTags::SetLines(const QStringList& Lines)
{
    vle->setRowCount(0);
    for (const QString& line : Lines) {
        // A line without "=" is a key with an empty caption.
        if (!line.isEmpty())
            appendRow(line.section(u'=', 0, 0), line.contains(u'=') ? line.section(u'=', 1) : QString());
    }
}

void TfrmTags::appendRow(const QString& Key, const QString& Caption)
{
    const int r = vle->rowCount();
    vle->insertRow(r);
    vle->setItem(r, 0, new QTableWidgetItem(Key));
    vle->setItem(r, 1, new QTableWidgetItem(Caption));
    // Selects the new row with its caption cell current, so after SetLines the last row is the
    // current one.
    vle->setCurrentCell(r, 1);
}

// The caption starts as a copy of the key, for the user to overwrite. Cancelling or an empty key
// adds nothing.
void TfrmTags::tbAddClick()
{
    QString key;
    if (!Asker().Input(tbAdd->toolTip(), vle->horizontalHeaderItem(0)->text(), key) || key.isEmpty())
        return;
    appendRow(key, key);
}

void TfrmTags::tbDeleteClick()
{
    // -1 when no cell is current, as in an empty table.
    const int r = vle->currentRow();
    if (r >= 0)
        vle->removeRow(r);
}

// A loaded file replaces the rows instead of adding to them; without a result the table stays as
// it is.
void TfrmTags::tbLoadClick()
{
    if (const auto lines = LoadListFile(tbLoad->text()))
        SetLines(*lines);
}

void TfrmTags::tbSaveClick()
{
    SaveListFile(tbSave->text(), Lines());
}
