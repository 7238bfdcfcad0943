// kx_gui_ExchangeDialog.cpp: the common controls of the export and import dialogs and their settings
#include "gui/exchange/kx_gui_ExchangeDialog.h"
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

namespace {

QComboBox* comboBox(QWidget* Parent, const char* Name, const QStringList& Items, bool Editable)
{
    auto* box = new QComboBox(Parent);
    box->setObjectName(QString::fromLatin1(Name));
    box->addItems(Items);
    box->setEditable(Editable);
    return box;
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
    for (const QString& name : FieldNames) {
        auto* item = new QListWidgetItem(name, fieldList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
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
    connect(fieldList, &QListWidget::itemChanged, this,
        [this](QListWidgetItem* Item) { fieldChanged(fieldList->row(Item)); });
    auto* browseKey = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(browseKey, &QShortcut::activated, this, &TExchangeDialog::btnBrowseClick);
    edfileChange();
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
    return SettingsRoot + objectName();
}

void TExchangeDialog::showEvent(QShowEvent* Event)
{
    loadSettings();
    pc->setCurrentIndex(0);
    edfileChange();
    QDialog::showEvent(Event);
}

void TExchangeDialog::done(int Result)
{
    storeSettings();
    QDialog::done(Result);
}

void TExchangeDialog::loadSettings()
{
    const QString key = settingsKey();
    edfile->setText(ReadRegValue(key, QStringLiteral("File"), edfile->text()));
    cbSep->setCurrentText(ReadRegValue(key, QStringLiteral("Separator"), cbSep->currentText()));
    cbTxtQ->setCurrentText(ReadRegValue(key, QStringLiteral("Txt Separator"), cbTxtQ->currentText()));
    const int unit = ReadRegValue(key, QStringLiteral("Size"), cbK->currentIndex());
    if (unit >= 0 && unit < cbK->count())
        cbK->setCurrentIndex(unit);
    const QSignalBlocker quiet(fieldList);
    for (int i = 0; i < fieldList->count(); ++i) {
        QListWidgetItem* item = fieldList->item(i);
        const QString fieldKey = key + QStringLiteral("\\Fields\\") + QString::number(i);
        item->setText(ReadRegValue(fieldKey, QStringLiteral("Name"), item->text()));
        item->setCheckState(
            ReadRegValue(fieldKey, QStringLiteral("Checked"), IsChecked(i)) ? Qt::Checked : Qt::Unchecked);
    }
}

void TExchangeDialog::storeSettings()
{
    const QString key = settingsKey();
    WriteRegValue(key, QStringLiteral("File"), edfile->text());
    WriteRegValue(key, QStringLiteral("Separator"), cbSep->currentText());
    WriteRegValue(key, QStringLiteral("Txt Separator"), cbTxtQ->currentText());
    WriteRegValue(key, QStringLiteral("Size"), cbK->currentIndex());
    for (int i = 0; i < fieldList->count(); ++i) {
        const QString fieldKey = key + QStringLiteral("\\Fields\\") + QString::number(i);
        WriteRegValue(fieldKey, QStringLiteral("Name"), fieldList->item(i)->text());
        WriteRegValue(fieldKey, QStringLiteral("Checked"), IsChecked(i));
    }
}

void TExchangeDialog::fieldChanged(int) { }

void TExchangeDialog::btnBrowseClick()
{
    const QString name = browseFileName();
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
    if (row < 0 || target < 0 || target >= fieldList->count())
        return;
    QListWidgetItem* item = fieldList->takeItem(row);
    fieldList->insertItem(target, item);
    fieldList->setCurrentRow(target);
}

void TExchangeDialog::edfileChange()
{
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!edfile->text().isEmpty());
}
