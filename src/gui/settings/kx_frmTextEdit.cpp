// kx_frmTextEdit.cpp: the plain-text editor of a list (categories, locations, the favorites file)
#include "gui/settings/kx_frmTextEdit.h"
#include "app/kx_unit_ListEdit.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include "platform/kx_unit_Ask.h"
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

// Edits a list of strings as plain text, one entry to a line, in a modal dialog. Execute puts the
// list into the memo through SetLines and gives the caller the edited list from Lines only on
// acceptance. Load and Save use the same conversions on the memo, whose text is the only working
// copy.
TfrmTextEdit::TfrmTextEdit(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmTextEdit"));
    resize(360, 400);
    auto* layout = new QVBoxLayout(this);
    tb = new QToolBar(this);
    tb->setObjectName(QStringLiteral("tb"));
    tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbLoad = tb->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Load"));
    tbLoad->setObjectName(QStringLiteral("tbLoad"));
    tbSave = tb->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"));
    tbSave->setObjectName(QStringLiteral("tbSave"));
    layout->addWidget(tb);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    // Without wrapping, a line on the screen is exactly one entry.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo, 1);
    Buttons = AddDialogButtons(this, layout);
    connect(tbLoad, &QAction::triggered, this, &TfrmTextEdit::tbLoadClick);
    connect(tbSave, &QAction::triggered, this, &TfrmTextEdit::tbSaveClick);
    KeepFormPosition(this);
}

bool TfrmTextEdit::Execute(const QString& Caption, QStringList& Lines)
{
    setWindowTitle(Caption);
    SetLines(Lines);
    Memo->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // this-> reaches the method behind the parameter of the same name.
    Lines = this->Lines();
    return true;
}

QStringList TfrmTextEdit::Lines() const
{
    // "A\nB\n" splits into "A", "B" and an empty text, which is dropped. An empty memo splits into
    // one empty text and so gives an empty list. Blank lines between entries stay.
    QStringList lines = Memo->toPlainText().split(u'\n');
    // The line break after the last line makes no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TfrmTextEdit::SetLines(const QStringList& Lines)
{
    Memo->setPlainText(Lines.join(u'\n'));
}

void TfrmTextEdit::tbLoadClick()
{
    if (const auto lines = LoadListFile(tbLoad->text()))
        SetLines(*lines);
}

void TfrmTextEdit::tbSaveClick()
{
    SaveListFile(tbSave->text(), Lines());
}
