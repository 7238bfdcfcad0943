// kx_frmMemo.cpp: the dialog that edits an own item of the collections tree
#include "gui/collections/kx_frmMemo.h"
#include "base/kx_unit_DisplayText.h"
#include "gui/main/kx_gui_ImageList.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include "model/kx_unit_LibClasses.h"
#include "platform/kx_unit_Shell.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the dialog's controls and carries one collection item into them and back. A round goes
// ClearMemoDialog, FillMemoDialog, showing the dialog, then StoreMemoDialog; the item stays
// unchanged until that last call. Clearing comes first because it also loads the pictures, and
// FillMemoDialog checks the item's picture number against the ones loaded. A picture's position in
// the combo box is its image number, so the two convert without a table.
TfrmMemo::TfrmMemo(QWidget* Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmMemo"));
    KeepFormPosition(this);
    setWindowTitle(QStringLiteral("Memo"));
    resize(420, 360);

    edCaption = new QLineEdit(this);
    edCaption->setObjectName(QStringLiteral("edCaption"));
    cbpic = new QComboBox(this);
    cbpic->setObjectName(QStringLiteral("cbpic"));
    cbpic->setIconSize(QSize(16, 16));
    ed_url = new QLineEdit(this);
    ed_url->setObjectName(QStringLiteral("ed_url"));
    tbStart = new QToolButton(this);
    tbStart->setObjectName(QStringLiteral("tbStart"));
    tbStart->setIcon(ThemeIcon("internet-web-browser", QStyle::SP_ArrowRight));
    tbStart->setToolTip(QStringLiteral("Open"));
    memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap); // both scroll bars
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* url = new QHBoxLayout;
    url->addWidget(ed_url, 1);
    url->addWidget(tbStart);
    auto* fields = new QFormLayout;
    auto* lblCaption = new QLabel(QStringLiteral("&Caption:"), this);
    lblCaption->setBuddy(edCaption);
    fields->addRow(lblCaption, edCaption);
    fields->addRow(QString(), cbpic);
    auto* lblUrl = new QLabel(QStringLiteral("URL:"), this);
    lblUrl->setObjectName(QStringLiteral("lblUrl"));
    fields->addRow(lblUrl, url);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    auto* lblNotes = new QLabel(QStringLiteral("Notes:"), this);
    lblNotes->setObjectName(QStringLiteral("lblNotes"));
    layout->addWidget(lblNotes);
    layout->addWidget(memo, 1);
    layout->addWidget(buttons);

    // Opening the link neither closes the dialog nor stores anything.
    connect(tbStart, &QToolButton::clicked, this, &TfrmMemo::tbStartClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmMemo::ClearMemoDialog(const TImageList& Images)
{
    edCaption->clear();
    ed_url->clear();
    memo->clear();
    cbpic->clear();
    // One entry for each image in order, without text, keeps the combo box index equal to the
    // image number. Leaving an image out would shift the numbers of those after it.
    for (int i = 0; i < Images.Count(); ++i)
        cbpic->addItem(Images.Icon(i), QString());
    // A combo box selects the first entry added to it while empty, so the selection is removed
    // after the loop, not before.
    cbpic->setCurrentIndex(-1);
}

void TfrmMemo::FillMemoDialog(const TLibColItem& Item)
{
    ed_url->setText(Item.Url);
    edCaption->setText(Item.Caption);
    // Notes from older files may hold bare CR or LF breaks as well.
    QString notes = Item.Memo;
    // The pairs go first: with the two steps swapped, "a\r\nb" would become "a\n\nb" and gain an
    // empty line.
    notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    memo->setPlainText(notes);
    // With five images the numbers 0 to 4 select a picture; -1 or 7 selects none.
    cbpic->setCurrentIndex(Item.ImageIndex >= 0 && Item.ImageIndex < cbpic->count() ? Item.ImageIndex : -1);
}

void TfrmMemo::StoreMemoDialog(TLibColItem& Item) const
{
    Item.Caption = edCaption->text();
    Item.Url = ed_url->text();
    // The editor returns its breaks as LF, so each becomes CR LF here. Notes loaded as "a\rb" are
    // therefore stored as "a\r\nb".
    Item.Memo = memo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    Item.ImageIndex = cbpic->currentIndex();
}

void TfrmMemo::tbStartClick()
{
    // Takes the text as it stands in the field, with edits not yet stored in the item.
    OpenLink(ed_url->text());
}
