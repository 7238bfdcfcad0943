// kx_gui_ScanPages.cpp: the controls the add-volume and update dialogs share
#include "gui/scan/kx_gui_ScanPages.h"
#include "app/kx_unit_Session.h"
#include "gui/settings/kx_gui_HandlerView.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Creates named controls, puts them into the layouts of a dialog and connects them to its
// callbacks. Pages are built once and filled again later: FillListCombo relists a combo box around
// the text it holds, and LoadHandlerPage replaces the handler rows with signals blocked. The
// categories and extension editors are looked up when they are needed, so they may be set after
// building, while OkClick and KeyDown are stored in their connections. The button tbCat holds the
// address of its TScanTextControls, which therefore must not move or end while the button can be
// clicked.
void TScanTextControls::Build(QWidget* Page, QFormLayout* Layout)
{
    filecat = NamedControl<QComboBox>(Page, "filecat");
    filecat->setEditable(true);
    filecat->setInsertPolicy(QComboBox::NoInsert);
    tbCat = NamedControl<QToolButton>(Page, "tbCat");
    tbCat->setText(QStringLiteral("..."));
    tbCat->setToolTip(QStringLiteral("Edit Categories (F2)"));
    auto* catRow = new QHBoxLayout;
    catRow->addWidget(filecat, 1);
    catRow->addWidget(tbCat);
    Layout->addRow(QStringLiteral("Category:"), catRow);
    filecom = NamedControl<QLineEdit>(Page, "filecom");
    Layout->addRow(QStringLiteral("Comments:"), filecom);
    cbAddFolders = NamedControl<QCheckBox>(Page, "cbAddFolders");
    cbAddFolders->setText(QStringLiteral("&Add to Folders"));
    cbAddFiles = NamedControl<QCheckBox>(Page, "cbAddFiles");
    cbAddFiles->setText(QStringLiteral("Add to &Files"));
    Layout->addRow(QString(), cbAddFolders);
    Layout->addRow(QString(), cbAddFiles);
    QObject::connect(tbCat, &QToolButton::clicked, tbCat, [this] { tbCatClick(); });
}

void TScanTextControls::tbCatClick()
{
    // Editor and list are each optional. The list is read after the editor returns, so that its
    // changes show up in filecat.
    if (EditCategories)
        EditCategories();
    if (Categories)
        FillListCombo(filecat, *Categories);
}

TScanTexts TScanTextControls::Chosen() const
{
    TScanTexts texts;
    // Category and comments are returned even when both boxes are off; only Folders and Files tell
    // which entries are to get them.
    texts.Category = filecat->currentText();
    texts.Comments = filecom->text();
    texts.Folders = cbAddFolders->isChecked();
    texts.Files = cbAddFiles->isChecked();
    return texts;
}

void FillListCombo(QComboBox* Combo, const TStringList& List)
{
    // Taken first, because clear also empties the edit field.
    const QString text = Combo->currentText();
    const QSignalBlocker blocker(Combo);
    Combo->clear();
    Combo->addItems(List.ToStringList());
    // Adding items to an empty combo box selects the first one. With \"Books\" and \"Music\"
    // listed and \"Jazz\" typed, the index goes back to -1 and the text to \"Jazz\". Clearing the
    // index empties the edit, so the text has to be set last.
    Combo->setCurrentIndex(-1);
    Combo->setEditText(text);
}

QTreeWidget* BuildHandlerPage(QWidget* Page, const TExtensionEditor* Editor)
{
    auto* view = NamedControl<QTreeWidget>(Page, "lv_Ext");
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setHeaderLabels(
        { QStringLiteral("Handler"), QStringLiteral("Description"), QStringLiteral("File Extensions") });
    view->header()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(Page);
    layout->addWidget(view);
    // Column 0 holds the check mark; a change in another column, such as new extensions, must not
    // run Check.
    QObject::connect(view, &QTreeWidget::itemChanged, view, [](QTreeWidgetItem* Row, int Column) {
        if (Column == 0)
            Check(Row);
    });
    // *Editor is read at the double click, so the pointer has to stay valid as long as the view.
    QObject::connect(
        view, &QTreeWidget::itemDoubleClicked, view, [Editor](QTreeWidgetItem* Row, int) { EditExt(Row, *Editor); });
    return view;
}

void LoadHandlerPage(QTreeWidget* View, THandlerList& Handlers)
{
    // Filling the rows changes items, and each change in column 0 would otherwise run Check on a
    // row still being loaded.
    const QSignalBlocker blocker(View);
    LoadView(Handlers, View);
    for (int i = 0; i < View->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = View->topLevelItem(i);
        // Qt looks up a tool tip per cell, so each column gets the same one.
        for (int c = 0; c < View->columnCount(); ++c)
            row->setToolTip(c, GetInfoTip(row));
    }
}

QDialogButtonBox* BuildOkCancel(QDialog* Dialog, QPushButton*& OK, QPushButton*& Cancel, std::function<void()> OkClick)
{
    auto* buttons = new QDialogButtonBox(Dialog);
    OK = buttons->addButton(QDialogButtonBox::Ok);
    OK->setObjectName(QStringLiteral("OKBtn"));
    Cancel = buttons->addButton(QDialogButtonBox::Cancel);
    Cancel->setObjectName(QStringLiteral("CancelBtn"));
    // OK is connected to OkClick alone, so the dialog stays open unless that callback accepts it.
    QObject::connect(OK, &QPushButton::clicked, Dialog, std::move(OkClick));
    QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    return buttons;
}

// Shortcuts rather than a key handler: a focused tree view keeps F2 for itself otherwise.
void BindFunctionKeys(QDialog* Dialog, std::initializer_list<int> Keys, std::function<bool(int Key)> KeyDown)
{
    for (const int key : Keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), Dialog);
        // The keys work while the focus is in the dialog or one of its child controls, but not in
        // another dialog opened above it.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, Dialog, [KeyDown, key] { KeyDown(key); });
    }
}

QCheckBox* BuildThumbnailBox(QWidget* Page, QFormLayout* Layout)
{
    auto* box = NamedControl<QCheckBox>(Page, "cbThumbnails");
    box->setText(QStringLiteral("&Thumbnails"));
    box->setToolTip(QStringLiteral("Keep a small picture of every photo beside the library"));
    // A row without a label lets the box span both columns of the form.
    Layout->addRow(box);
    return box;
}

QCheckBox* BuildChecksumBox(QWidget* Page, QFormLayout* Layout)
{
    auto* box = NamedControl<QCheckBox>(Page, "cbChecksums");
    box->setText(QStringLiteral("Content &checksums"));
    Layout->addRow(box);
    return box;
}
