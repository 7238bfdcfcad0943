// kx_gui_ExchangeDialog.cpp: the common controls of the export and import dialogs and their settings
#include "gui/exchange/kx_gui_ExchangeDialog.h"
#include "exchange/kx_unit_Export.h"
#include "exchange/kx_unit_TextFormat.h"
#include "platform/kx_unit_Registry.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Supplies what the text exchange dialogs share: a file name, an ordered list of checkable fields,
// separator, qualifier and size unit, and their settings. Showing the dialog loads the settings
// into the controls, and done() writes them back whatever the result. Derived classes extend
// loadSettings and storeSettings, supply browseFileName and may react to a changed field. The list
// widget itself holds the field order and the marks, so moving, loading and reading fields all
// work on its rows.
QComboBox* comboBox(QWidget* Parent, const char* Name, const QStringList& Items, bool Editable)
{
    auto* box = new QComboBox(Parent);
    box->setObjectName(QString::fromLatin1(Name));
    box->addItems(Items);
    box->setEditable(Editable);
    return box;
}

// The item belongs to no list yet; addItem hands it over to the list, which then deletes it.
QListWidgetItem* fieldItem(const QString& Name, bool Checked)
{
    auto* item = new QListWidgetItem(Name);
    // The flags replace the default ones, which leaves out dragging: rows move through the
    // buttons.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Each row has a key of its own holding Name and Checked; row 2 of frmExport is stored under
// "frmExport\Fields\2" below the settings root.
QString fieldKey(const QString& DialogKey, int Row)
{
    return DialogKey + QStringLiteral("\\Fields\\") + QString::number(Row);
}

QToolButton* toolButton(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setText(Text);
    button->setToolTip(Hint);
    return button;
}

} // namespace

// No settings are read here: a virtual call in this constructor would not reach the derived
// class's loadSettings, so loading waits for showEvent.
TExchangeDialog::TExchangeDialog(const QString& FormName, const QString& ListName, const QString& FileCaption,
    const QStringList& FieldNames, QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(FormName);
    setModal(true);

    edfile = new QLineEdit(this);
    edfile->setObjectName(QStringLiteral("edfile"));
    btnBrowse = toolButton(this, "btnBrowse", QStringLiteral("..."), QStringLiteral("Browse (F4)"));
    auto* fileLabel = new QLabel(FileCaption, this);
    fileLabel->setBuddy(edfile);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edfile, 1);
    fileRow->addWidget(btnBrowse);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    auto* page = new QWidget(pc);
    page->setObjectName(QStringLiteral("tsFields"));
    fieldList = new QListWidget(page);
    fieldList->setObjectName(ListName);
    for (const QString& name : FieldNames)
        fieldList->addItem(fieldItem(name, true));
    btnUp = toolButton(page, "btnUp", QStringLiteral("\u25B2"), QStringLiteral("Move Up"));
    btnDown = toolButton(page, "btnDown", QStringLiteral("\u25BC"), QStringLiteral("Move Down"));
    cbSep = comboBox(page, "cbSep", SeparatorNames(), true);
    cbTxtQ = comboBox(page, "cbTxtQ", QualifierNames(), true);
    cbK = comboBox(page, "cbK", { QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB") }, false);

    auto* moveButtons = new QVBoxLayout;
    moveButtons->addWidget(btnUp);
    moveButtons->addWidget(btnDown);
    moveButtons->addStretch();
    auto* choices = new QFormLayout;
    choices->addRow(QStringLiteral("&Separator: "), cbSep);
    choices->addRow(QStringLiteral("Text &Qualifier:"), cbTxtQ);
    choices->addRow(QStringLiteral("&Filesize in: "), cbK);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->addWidget(fieldList, 1);
    pageLayout->addLayout(moveButtons);
    pageLayout->addLayout(choices);
    pc->addTab(page, QStringLiteral("&Fields"));

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileLabel);
    layout->addLayout(fileRow);
    layout->addWidget(pc, 1);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnBrowse, &QToolButton::clicked, this, &TExchangeDialog::btnBrowseClick);
    connect(btnUp, &QToolButton::clicked, this, &TExchangeDialog::btnUpClick);
    connect(btnDown, &QToolButton::clicked, this, &TExchangeDialog::btnDownClick);
    connect(edfile, &QLineEdit::textChanged, this, &TExchangeDialog::edfileChange);
    // The signal gives the item while fieldChanged takes a row, so the row is looked up at each
    // change.
    connect(fieldList, &QListWidget::itemChanged, this,
        [this](QListWidgetItem* Item) { fieldChanged(fieldList->row(Item)); });
    auto* browseKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(browseKey, &QShortcut::activated, this, &TExchangeDialog::btnBrowseClick);
    // The file name starts empty and no signal has announced that, so OK is disabled by a direct
    // call.
    edfileChange();
}

// Adds the fields not yet listed, unchecked, at the end; those present keep their place and mark.
// Called before the dialog is shown, it lets loadFieldOrder give the new rows their stored place
// and mark.
void TExchangeDialog::OfferFields(const std::vector<TOfferedField>& Fields)
{
    const QStringList present = FieldOrder();
    // Keeps fieldChanged from running while rows are added. The list's model is an object of its
    // own, so the view still learns of them.
    const QSignalBlocker quiet(fieldList);
    for (const TOfferedField& field : Fields) {
        if (present.contains(field.Name))
            continue;
        QListWidgetItem* item = fieldItem(field.Name, false);
        item->setToolTip(field.Caption);
        fieldList->addItem(item);
    }
}

QStringList TExchangeDialog::FieldOrder() const
{
    QStringList names;
    for (int i = 0; i < fieldList->count(); ++i)
        names << fieldList->item(i)->text();
    return names;
}

QStringList TExchangeDialog::CheckedFields() const
{
    QStringList names;
    for (int i = 0; i < fieldList->count(); ++i) {
        if (IsChecked(i))
            names << fieldList->item(i)->text();
    }
    return names;
}

bool TExchangeDialog::IsChecked(int Row) const
{
    return fieldList->item(Row)->checkState() == Qt::Checked;
}

QString TExchangeDialog::Separator() const
{
    return SeparatorText(cbSep->currentText());
}

QString TExchangeDialog::Qualifier() const
{
    return QualifierText(cbTxtQ->currentText());
}

QString TExchangeDialog::FileName() const
{
    return edfile->text();
}

QString TExchangeDialog::settingsKey() const
{
    // The object name separates the settings of the dialogs; renaming the object would leave its
    // stored settings behind.
    return SettingsRoot + objectName();
}

void TExchangeDialog::showEvent(QShowEvent* Event)
{
    loadSettings();
    // The dialog opens on the fields page, whichever page was last in view.
    pc->setCurrentIndex(0);
    edfileChange();
    QDialog::showEvent(Event);
}

// Accepting and rejecting both end here, so Cancel stores the settings as well. They are written
// before the base class hides the dialog and reports the result.
void TExchangeDialog::done(int Result)
{
    storeSettings();
    QDialog::done(Result);
}

void TExchangeDialog::loadSettings()
{
    const QString key = settingsKey();
    // What the control shows now is the default, so a missing value changes nothing. The same
    // holds for the values below.
    edfile->setText(ReadRegValue(key, QStringLiteral("File"), edfile->text()));
    cbSep->setCurrentText(ReadRegValue(key, QStringLiteral("Separator"), cbSep->currentText()));
    cbTxtQ->setCurrentText(ReadRegValue(key, QStringLiteral("Txt Separator"), cbTxtQ->currentText()));
    const int unit = ReadRegValue(key, QStringLiteral("Size"), cbK->currentIndex());
    // Only 0 to 2 name a unit; any other stored number leaves the present choice.
    if (unit >= 0 && unit < cbK->count())
        cbK->setCurrentIndex(unit);
    loadFieldOrder(key);
}

// The stored order first, then the fields the settings do not name, in the order they have.
// A stored field chosen once stays offered though the library no longer holds it.
void TExchangeDialog::loadFieldOrder(const QString& Key)
{
    const QSignalBlocker quiet(fieldList);
    // Taken items no longer belong to the list, so this vector holds them until each is added
    // again. Taking row 0 each time keeps their order.
    std::vector<QListWidgetItem*> rest;
    while (fieldList->count() > 0)
        rest.push_back(fieldList->takeItem(0));
    // The first row without a name ends the stored list, so rows must be stored without gaps. With
    // A, B, C listed and C, A stored, the result is C, A, B.
    for (int i = 0;; ++i) {
        const QString name = ReadRegValue(fieldKey(Key, i), QStringLiteral("Name"), QString());
        if (name.isEmpty())
            break;
        const auto found = std::find_if(
            rest.begin(), rest.end(), [&name](const QListWidgetItem* Item) { return Item->text() == name; });
        QListWidgetItem* item = nullptr;
        if (found != rest.end()) {
            item = *found;
            // What stays in the vector is appended after the loop, so a placed item has to leave
            // it.
            rest.erase(found);
        } else if (!StoredFieldKey(name).isEmpty()) {
            item = fieldItem(name, false);
        } else {
            continue; // a name no field has, or one given twice
        }
        // Without a stored mark the item keeps the one it has.
        item->setCheckState(ReadRegValue(fieldKey(Key, i), QStringLiteral("Checked"), item->checkState() == Qt::Checked)
                ? Qt::Checked
                : Qt::Unchecked);
        fieldList->addItem(item);
    }
    for (QListWidgetItem* item : rest)
        fieldList->addItem(item);
}

void TExchangeDialog::storeSettings()
{
    const QString key = settingsKey();
    WriteRegValue(key, QStringLiteral("File"), edfile->text());
    // The text of the box is stored, not the result of Separator(), so that loading can put it
    // back into the box unchanged.
    WriteRegValue(key, QStringLiteral("Separator"), cbSep->currentText());
    WriteRegValue(key, QStringLiteral("Txt Separator"), cbTxtQ->currentText());
    WriteRegValue(key, QStringLiteral("Size"), cbK->currentIndex());
    // Declared outside the loop because the clean-up below goes on from the first row past the
    // list. With 5 fields now and 8 stored before, rows 0 to 4 are written, 5 to 7 deleted, and
    // the search stops at 8.
    int row = 0;
    for (; row < fieldList->count(); ++row) {
        WriteRegValue(fieldKey(key, row), QStringLiteral("Name"), fieldList->item(row)->text());
        WriteRegValue(fieldKey(key, row), QStringLiteral("Checked"), IsChecked(row));
    }
    // A longer list stored before would append its tail again.
    for (; !ReadRegValue(fieldKey(key, row), QStringLiteral("Name"), QString()).isEmpty(); ++row)
        DeleteRegKey(fieldKey(key, row));
}

// Does nothing by default; a derived dialog overrides it to hold certain fields checked.
void TExchangeDialog::fieldChanged(int) { }

void TExchangeDialog::btnBrowseClick()
{
    const QString name = browseFileName();
    // An empty name means no file was chosen and leaves the field alone. A new one passes through
    // edfileChange, which enables OK.
    if (!name.isEmpty())
        edfile->setText(name);
}

void TExchangeDialog::btnUpClick()
{
    moveField(-1);
}

void TExchangeDialog::btnDownClick()
{
    moveField(1);
}

// The check mark travels with its name and the selection follows it.
void TExchangeDialog::moveField(int Step)
{
    const int row = fieldList->currentRow();
    const int target = row + Step;
    // Covers no current row (-1), moving the first row up and moving the last one down.
    if (row < 0 || target < 0 || target >= fieldList->count())
        return;
    QListWidgetItem* item = fieldList->takeItem(row);
    // The target counts rows with the item already taken out. In A, B, C, D, moving B down takes
    // it from row 1, leaving A, C, D, and inserts it at 2: A, C, B, D.
    fieldList->insertItem(target, item);
    // Taking the item made another row current; selecting it again lets repeated clicks move the
    // same field on.
    fieldList->setCurrentRow(target);
}

void TExchangeDialog::edfileChange()
{
    // Only an empty name disables OK; whether the file exists or can be opened is not checked
    // here.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!edfile->text().isEmpty());
}
