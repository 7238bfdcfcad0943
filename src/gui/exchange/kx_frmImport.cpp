// kx_frmImport.cpp: the text import dialog
#include "gui/exchange/kx_frmImport.h"
#include "platform/kx_unit_Ask.h"
#include <QComboBox>
#include <QListWidget>

namespace {

// Without them a line names no file.
bool isRequired(const QString& Field)
{
    // Compared exactly, case included, with the text of the rows.
    return Field == u"Volume" || Field == u"Path" || Field == u"Name";
}

} // namespace

TfrmImport::TfrmImport(QWidget* Parent)
    : TExchangeDialog(QStringLiteral("frmImport"), QStringLiteral("lb"), QStringLiteral("&Import filename:"),
        ImportFieldNames(), Parent)
{
    setWindowTitle(QStringLiteral("Import Text File"));
    // Sizes are read as bytes whatever unit they were written in.
    cbK->setEnabled(false);
}

TImportOptions TfrmImport::Options() const
{
    TImportOptions o;
    // Only the checked fields, in list order; unchecked ones are left out altogether.
    o.Fields = CheckedFields();
    o.Separator = Separator();
    o.Qualifier = Qualifier();
    return o;
}

void TfrmImport::showEvent(QShowEvent* Event)
{
    TExchangeDialog::showEvent(Event);
    // The stored marks are loaded with the list's signals blocked, so fieldChanged has not seen
    // them; this pass checks any required field stored as unchecked.
    checkRequiredFields();
}

QString TfrmImport::browseFileName()
{
    return AskOpenFileName(windowTitle(), QStringLiteral("All Files (*)"), FileName());
}

void TfrmImport::fieldChanged(int Row)
{
    // Setting the mark emits itemChanged and enters here again; the field is checked by then, so
    // it stops.
    if (Row >= 0 && isRequired(fieldList->item(Row)->text()) && !IsChecked(Row))
        fieldList->item(Row)->setCheckState(Qt::Checked);
}

void TfrmImport::checkRequiredFields()
{
    for (int i = 0; i < fieldList->count(); ++i)
        fieldChanged(i);
}
