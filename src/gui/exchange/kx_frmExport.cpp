// kx_frmExport.cpp: the text export dialog
#include "gui/exchange/kx_frmExport.h"
#include "app/kx_unit_Session.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_Registry.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Adds an options page to the shared exchange dialog and turns all the controls into one
// TExportOptions. Execute sets the kind and runs the dialog; showing it loads the stored settings,
// closing it stores them, and the caller then reads Options. The loading and storing overrides
// extend those of the base class, which calls them, and both use the same value names.
QCheckBox* checkBox(QWidget* Parent, const char* Name, const QString& Caption)
{
    auto* box = new QCheckBox(Caption, Parent);
    box->setObjectName(QString::fromLatin1(Name));
    return box;
}

} // namespace

TfrmExport::TfrmExport(TSession& Session, QWidget* Parent)
    : TExchangeDialog(QStringLiteral("frmExport"), QStringLiteral("lbFields"), QStringLiteral("&Export filename:"),
        ExportFieldNames(), Parent)
    , m_session(Session)
{
    // The tab widget already exists, made by the base constructor, so this page comes after the
    // fields page.
    auto* page = new QWidget(pc);
    page->setObjectName(QStringLiteral("tsOptions"));
    cbLev = checkBox(page, "cbLev", QStringLiteral("&Level:"));
    seLev = new QSpinBox(page);
    seLev->setObjectName(QStringLiteral("seLev"));
    // The spin box clamps what it is given, so a stored level of 0 loads as 1.
    seLev->setRange(1, 999);
    cbArch = checkBox(page, "cbArch", QStringLiteral("&Archives contents"));
    cbFolders = checkBox(page, "cbFolders", QStringLiteral("E&xport Folders as line"));
    cbOnlyFld = checkBox(page, "cbOnlyFld", QStringLiteral("&Only Foders"));
    cbFldProp = checkBox(page, "cbFldProp", QStringLiteral("Show &Total Properties"));
    cbIndent = checkBox(page, "cbIndent", QStringLiteral("&Indent subitems"));
    cbSpreadsheet = checkBox(page, "cbSpreadsheet", QStringLiteral("For &spreadsheets and scripts (CSV)"));
    auto* levels = new QHBoxLayout;
    levels->addWidget(cbLev);
    levels->addWidget(seLev);
    levels->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(levels);
    for (QCheckBox* box : { cbArch, cbFolders, cbOnlyFld, cbFldProp, cbIndent, cbSpreadsheet })
        layout->addWidget(box);
    layout->addStretch();
    pc->addTab(page, QStringLiteral("&Options"));

    // The clicked signal comes from the user and not from setChecked, so code that sets the boxes
    // has to call cbFoldersClick itself.
    connect(cbFolders, &QCheckBox::clicked, this, &TfrmExport::cbFoldersClick);
    connect(cbIndent, &QCheckBox::clicked, this, &TfrmExport::cbFoldersClick);
    SetKind(TExportKind::Library);
    cbFoldersClick();
}

void TfrmExport::SetKind(TExportKind Kind)
{
    // Indexed by the kind's number: the entries must stand in the order of TExportKind, and a
    // further kind needs a further entry.
    static const char* const kCaptions[] = { "expCaptLib", "expCaptVol", "expCaptRes" };
    m_kind = Kind;
    setWindowTitle(GetText(QString::fromLatin1(kCaptions[int(Kind)])));
}

int TfrmExport::Execute(TExportKind Kind)
{
    SetKind(Kind);
    return exec();
}

TExportOptions TfrmExport::Options() const
{
    TExportOptions o;
    // Every row goes in, in list order and with its mark, so the unchecked fields reach the
    // options as well.
    for (int i = 0; i < fieldList->count(); ++i)
        o.Fields.push_back({ fieldList->item(i)->text(), IsChecked(i) });
    o.Separator = Separator();
    o.Qualifier = Qualifier();
    // The index is the unit: 0 for bytes, 1 for KB, 2 for MB.
    o.SizeUnit = cbK->currentIndex();
    o.UseLevels = cbLev->isChecked();
    o.Levels = seLev->value();
    o.Archives = cbArch->isChecked();
    o.Folders = cbFolders->isChecked();
    // A disabled box keeps its mark, so this can be true while Folders is false.
    o.OnlyFolders = cbOnlyFld->isChecked();
    o.FolderTotals = cbFldProp->isChecked();
    o.Indent = cbIndent->isChecked();
    // No control shows this one; it is read from the session at each call.
    o.CommentNewLine = m_session.CommentNewLine;
    // The preset comes last so that what it sets wins over the controls read above.
    if (cbSpreadsheet->isChecked())
        SpreadsheetOptions(o);
    return o;
}

void TfrmExport::showEvent(QShowEvent* Event)
{
    TExchangeDialog::showEvent(Event);
    // The base class has just loaded the marks without a click, so the folder boxes are enabled or
    // disabled to match here.
    cbFoldersClick();
}

void TfrmExport::loadSettings()
{
    TExchangeDialog::loadSettings();
    const QString key = settingsKey();
    auto load = [&key](QCheckBox* Box, const char* Name) {
        // The box's present state is the default, so a value not yet stored leaves the box as it
        // is.
        Box->setChecked(ReadRegValue(key, QString::fromLatin1(Name), Box->isChecked()));
    };
    load(cbLev, "Levels Use");
    seLev->setValue(ReadRegValue(key, QStringLiteral("Levels"), seLev->value()));
    load(cbArch, "Archives as file");
    load(cbFolders, "Folders");
    load(cbOnlyFld, "Folders Only");
    load(cbFldProp, "Folders Totals");
    load(cbIndent, "Indent");
    load(cbSpreadsheet, "Spreadsheet");
}

void TfrmExport::storeSettings()
{
    // Reached through done() on OK and on Cancel alike, so the marks of a cancelled export are
    // kept too.
    TExchangeDialog::storeSettings();
    const QString key = settingsKey();
    auto store
        = [&key](QCheckBox* Box, const char* Name) { WriteRegValue(key, QString::fromLatin1(Name), Box->isChecked()); };
    store(cbLev, "Levels Use");
    WriteRegValue(key, QStringLiteral("Levels"), seLev->value());
    store(cbArch, "Archives as file");
    store(cbFolders, "Folders");
    store(cbOnlyFld, "Folders Only");
    store(cbFldProp, "Folders Totals");
    store(cbIndent, "Indent");
    store(cbSpreadsheet, "Spreadsheet");
}

QString TfrmExport::browseFileName()
{
    return AskSaveFileName(windowTitle(), QStringLiteral("All Files (*)"), QStringLiteral("KXS"), FileName());
}

// The folder options mean something only while folders are written as lines; they keep
// their marks while disabled.
void TfrmExport::cbFoldersClick()
{
    cbOnlyFld->setEnabled(cbFolders->isChecked());
    cbFldProp->setEnabled(cbFolders->isChecked());
}
