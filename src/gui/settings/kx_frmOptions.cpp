// kx_frmOptions.cpp: the options dialog: every setting of the session on six pages
#include "gui/settings/kx_frmOptions.h"
#include "app/kx_unit_ListEdit.h"
#include "app/kx_unit_Session.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What the items of the comment separator combo stand for, in item order.
const QString kSeparators[]
    = { QStringLiteral(";"), QStringLiteral(","), QStringLiteral("-"), QStringLiteral("\t"), QStringLiteral("\r\n") };

// Shows the session's settings on tabbed pages and writes them back when the dialog is accepted.
// FormShow copies session to widgets and OKBtnClick copies widgets to session; both walk the same
// check box bindings and the same file tags 0 to 4, so the two directions stay in step. Cancel
// writes nothing, but Defaults resets the session itself at once. The separator items here must
// keep the order of kSeparators, since an item's index is what links its caption to the stored
// text.
QStringList cbSepItems()
{
    return { QStringLiteral(";"), QStringLiteral(","), QStringLiteral("-"), QStringLiteral("Tab"),
        QStringLiteral("New Line") };
}

// Gives the page a QVBoxLayout, which checkBox, endPage and the constructor rely on when they cast
// the page's layout without a check.
QWidget* page(QTabWidget* Pages, const char* Name, const QString& Caption)
{
    auto* w = new QWidget(Pages);
    w->setObjectName(QString::fromLatin1(Name));
    new QVBoxLayout(w);
    Pages->addTab(w, Caption);
    return w;
}

QCheckBox* checkBox(QWidget* Page, const char* Name, const QString& Caption)
{
    auto* b = new QCheckBox(Caption, Page);
    b->setObjectName(QString::fromLatin1(Name));
    static_cast<QVBoxLayout*>(Page->layout())->addWidget(b);
    return b;
}

// The stretch takes up the spare height so the controls stay at the top. Call it after the page's
// last control, or later ones would land below the gap.
void endPage(QWidget* Page)
{
    static_cast<QVBoxLayout*>(Page->layout())->addStretch(1);
}

} // namespace

TfrmOptions::TfrmOptions(TSession& Session, QWidget* Parent)
    : QDialog(Parent)
    , m_session(Session)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    resize(440, 360);
    auto* layout = new QVBoxLayout(this);
    pcOptions = new QTabWidget(this);
    pcOptions->setObjectName(QStringLiteral("pcOptions"));
    layout->addWidget(pcOptions, 1);

    QWidget* general = page(pcOptions, "tsGeneral", QStringLiteral("&General"));
    cbSave = checkBox(general, "cbSave", QStringLiteral("&Save Settings On Exit"));
    cbOpen = checkBox(general, "cbOpen", QStringLiteral("&Open Last Library"));
    cbMulti = checkBox(general, "cbMulti", QStringLiteral("&Allow Multiple Application Instances"));
    cbAddLoc = checkBox(general, "cbAddLoc", QStringLiteral("Add &Location to Globals"));
    cbAddCat = checkBox(general, "cbAddCat", QStringLiteral("Add &Category to Globals"));
    cbAddTag = checkBox(general, "cbAddTag", QStringLiteral("Add &Tag to Globals"));
    endPage(general);

    QWidget* volumes = page(pcOptions, "tsVolumes", QStringLiteral("New &Volumes"));
    cbSer = checkBox(volumes, "cbSer", QStringLiteral("&Check for duplicate Serials"));
    cbFoldersOnly = checkBox(volumes, "cbFoldersOnly", QStringLiteral("&Folders Only"));
    cbOfferMedia = checkBox(volumes, "cbOfferMedia", QStringLiteral("Offer to &Add Inserted Media"));
    endPage(volumes);

    // A file-name box with its browse button; the button's tag names the box.
    auto fileRow = [this](QFormLayout* Form, const char* EditName, const char* ButtonName, const QString& Label,
                       int Tag, QLineEdit*& Edit, QToolButton*& Button) {
        // Edit and Button are references to the dialog's members, so each call also fills in the
        // two pointers that fileBox and the rest of the class use.
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        Edit = new QLineEdit(row);
        Edit->setObjectName(QString::fromLatin1(EditName));
        Button = new QToolButton(row);
        Button->setObjectName(QString::fromLatin1(ButtonName));
        Button->setText(QStringLiteral("..."));
        Button->setToolTip(QStringLiteral("Browse (F4)"));
        Button->setProperty("tag", Tag);
        h->addWidget(Edit, 1);
        h->addWidget(Button);
        auto* label = new QLabel(Label, this);
        // With a buddy, the letter after & in the label moves the focus to the box: Alt+A for
        // "F&avorites File".
        label->setBuddy(Edit);
        Form->addRow(label, row);
        // Tag is captured by value because the click comes long after fileRow has returned.
        connect(Button, &QToolButton::clicked, this, [this, Tag] { Browse(Tag); });
    };

    QWidget* view = page(pcOptions, "tsView", QStringLiteral("V&iew"));
    cbShow = checkBox(view, "cbShow", QStringLiteral("&Show Real File Icons"));
    cbSort = checkBox(view, "cbSort", QStringLiteral("&Alpha Sort Volumes"));
    cbDisableCtrls = checkBox(view, "cbDisableCtrls", QStringLiteral("&Disable Visual Controls on Action"));
    cb_msg = checkBox(view, "cb_msg", QStringLiteral("&Beep After Long Operations"));
    auto* viewForm = new QFormLayout;
    static_cast<QVBoxLayout*>(view->layout())->addLayout(viewForm);
    cbK = new QComboBox(view);
    cbK->setObjectName(QStringLiteral("cbK"));
    cbK->addItems({ QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB") });
    auto* kLabel = new QLabel(QStringLiteral("&Filesize in:"), view);
    kLabel->setBuddy(cbK);
    viewForm->addRow(kLabel, cbK);
    cbSep = new QComboBox(view);
    cbSep->setObjectName(QStringLiteral("cbSep"));
    cbSep->setEditable(true);
    // Typed separators are allowed but never become items, which keeps the item indexes matched to
    // kSeparators.
    cbSep->setInsertPolicy(QComboBox::NoInsert);
    cbSep->addItems(cbSepItems());
    auto* sepLabel = new QLabel(QStringLiteral("&Comment New Line: "), view);
    sepLabel->setBuddy(cbSep);
    viewForm->addRow(sepLabel, cbSep);
    fileRow(viewForm, "edImg", "SpeedButton1", QStringLiteral("Images File:"), 0, edImg, SpeedButton1);
    endPage(view);

    QWidget* find = page(pcOptions, "tsFind", QStringLiteral("&Find"));
    cb_findLocate = checkBox(find, "cb_findLocate", QStringLiteral("Focus Main Window on &Locate"));
    endPage(find);

    QWidget* confirm = page(pcOptions, "tsConfirm", QStringLiteral("&Confirmations"));
    cb_confDelfile = checkBox(confirm, "cb_confDelfile", QStringLiteral("Confirm &File Deletion"));
    cb_confDelfolder = checkBox(confirm, "cb_confDelfolder", QStringLiteral("Confirm F&older Deletion"));
    cb_confDelvol = checkBox(confirm, "cb_confDelvol", QStringLiteral("Confirm &Volume Deletion"));
    cb_confSave = checkBox(confirm, "cb_confSave", QStringLiteral("Confirm &Save Changes"));
    cb_confExit = checkBox(confirm, "cb_confExit", QStringLiteral("Confirm &Exit"));
    cb_confNew = checkBox(confirm, "cb_confNew", QStringLiteral("Confirm &New"));
    cb_confRep = checkBox(confirm, "cb_confRep", QStringLiteral("Confirm &Replace "));
    cb_confReload = checkBox(confirm, "cb_confReload", QStringLiteral("Confirm Re&load"));
    cb_confClose = checkBox(confirm, "cb_confClose", QStringLiteral("Confirm &Close"));
    cb_confDelCol = checkBox(confirm, "cb_confDelCol", QStringLiteral("Confirm &Collection Deletion"));
    endPage(confirm);

    QWidget* files = page(pcOptions, "tsFiles", QStringLiteral("&Files"));
    auto* filesForm = new QFormLayout;
    static_cast<QVBoxLayout*>(files->layout())->addLayout(filesForm);
    fileRow(filesForm, "edFav", "btnBrowse1", QStringLiteral("F&avorites File"), 1, edFav, btnBrowse1);
    fileRow(filesForm, "edLoc", "btnBrowse2", QStringLiteral("&Locations File"), 2, edLoc, btnBrowse2);
    fileRow(filesForm, "edCat", "btnBrowse3", QStringLiteral("&Categories File"), 3, edCat, btnBrowse3);
    fileRow(filesForm, "edTag", "btnBrowse4", QStringLiteral("&Tags File"), 4, edTag, btnBrowse4);
    endPage(files);

    Buttons = AddDialogButtons(this, layout);
    btnReset = new QPushButton(QStringLiteral("Defaults"), Buttons.panBtn);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    Buttons.Layout->insertWidget(0, btnReset);
    connect(btnReset, &QPushButton::clicked, this, &TfrmOptions::btnResetClick);
    KeepFormPosition(this);
}

// Pairs each check box with the session flag it edits. FormShow and OKBtnClick both loop over this
// list, so one entry here is enough for a new box to be loaded and saved. The pointers lead to the
// live session, and the boxes must already exist, so it cannot be called before the constructor
// has made them.
std::vector<TfrmOptions::TBoolBinding> TfrmOptions::boolBindings() const
{
    TSession& g = m_session;
    return { { cbSave, &g.SaveSettingsOnExit }, { cbOpen, &g.LoadLast }, { cbMulti, &g.MultiApps },
        { cbAddLoc, &g.AddLocationsToGlobals }, { cbAddCat, &g.AddCategoriesToGlobals },
        { cbAddTag, &g.AddTagsToGlobals }, { cbSer, &g.CheckSerial }, { cbFoldersOnly, &g.FoldersOnly },
        { cbShow, &g.ShowIcons }, { cbSort, &g.AlphaSort }, { cbDisableCtrls, &g.DisableControls },
        { cb_msg, &g.ActionEndBeep }, { cb_findLocate, &g.LocateMain }, { cb_confDelfile, &g.ConfirmDeleteFile },
        { cb_confDelfolder, &g.ConfirmDeleteFolder }, { cb_confDelvol, &g.ConfirmDeleteVolume },
        { cb_confSave, &g.ConfirmSaveChanges }, { cb_confExit, &g.ConfirmExit }, { cb_confNew, &g.ConfirmNew },
        { cb_confRep, &g.ConfirmReplace }, { cb_confReload, &g.ConfirmReload }, { cb_confClose, &g.ConfirmClose },
        { cb_confDelCol, &g.ConfirmDeleteCollection }, { cbOfferMedia, &g.OfferNewMedia } };
}

// The order is that of fileMember and of the tags given to fileRow: tag 2 is edLoc here and
// LocationsFile there. A tag outside 0 to 4 gives null.
QLineEdit* TfrmOptions::fileBox(int Tag) const
{
    QLineEdit* const boxes[] = { edImg, edFav, edLoc, edCat, edTag };
    return Tag >= 0 && Tag < 5 ? boxes[Tag] : nullptr;
}

namespace {

// Tag indexes the array directly, so it must be 0 to 4; the loops that call this keep to that
// range.
QString* fileMember(TSession& g, int Tag)
{
    QString* const members[] = { &g.ImagesFile, &g.FavoritesFile, &g.LocationsFile, &g.CategoriesFile, &g.TagsFile };
    return members[Tag];
}

} // namespace

// Turns the combo's text into the separator to store. "Tab" is item 3 and gives a tab character,
// while a typed "/" matches no item and is returned as it stands. The match is exact, so "tab" is
// kept as those three letters.
QString TfrmOptions::SeparatorFromText(const QString& Text)
{
    const int item = cbSepItems().indexOf(Text);
    return item >= 0 ? kSeparators[item] : Text;
}

// The way back from a stored separator to its item: "\r\n" gives 4, "New Line". A separator the
// user typed gives -1, which tells FormShow to put it in the edit line.
int TfrmOptions::ComboIndexOfSeparator(const QString& Separator)
{
    for (int i = 0; i < 5; ++i) {
        if (Separator == kSeparators[i])
            return i;
    }
    return -1;
}

// Loads every widget from the session, dropping whatever was entered but not accepted. It runs on
// each show and again after a reset, and returns to the first page both times.
void TfrmOptions::FormShow()
{
    TSession& g = m_session;
    pcOptions->setCurrentIndex(0);
    for (const TBoolBinding& b : boolBindings())
        b.Box->setChecked(*b.Member);
    // A stored unit beyond the three items is shown as the nearest one, so 7 selects MB instead of
    // leaving the combo blank.
    cbK->setCurrentIndex(std::clamp(int(g.SizeUnit), 0, 2));
    const int sep = ComboIndexOfSeparator(g.CommentNewLine);
    if (sep >= 0) {
        cbSep->setCurrentIndex(sep);
    } else {
        // Deselecting comes first because it also empties the edit line; the other way round, the
        // custom separator would be wiped.
        cbSep->setCurrentIndex(-1);
        cbSep->setEditText(g.CommentNewLine);
    }
    for (int tag = 0; tag < 5; ++tag)
        fileBox(tag)->setText(*fileMember(g, tag));
}

void TfrmOptions::OKBtnClick()
{
    TSession& g = m_session;
    for (const TBoolBinding& b : boolBindings())
        *b.Member = b.Box->isChecked();
    // With nothing selected the index is -1, which would become 255 in a quint8; clamped first, it
    // is stored as 0, Bytes.
    g.SizeUnit = quint8(std::clamp(cbK->currentIndex(), 0, 2));
    // currentText reads the edit line, so picked and typed separators take the same path.
    g.CommentNewLine = SeparatorFromText(cbSep->currentText());
    for (int tag = 0; tag < 5; ++tag)
        *fileMember(g, tag) = fileBox(tag)->text();
}

void TfrmOptions::accept()
{
    // Written before the dialog closes, so code that continues after exec() already finds the new
    // settings in the session.
    OKBtnClick();
    QDialog::accept();
}

void TfrmOptions::btnResetClick()
{
    // Acts on the session directly, so a later Cancel does not bring the old settings back.
    // FormShow then has to follow, or OK would write the old values still in the widgets over the
    // defaults.
    m_session.ResetSettings();
    FormShow();
}

void TfrmOptions::Browse(int Tag)
{
    QLineEdit* box = fileBox(Tag);
    if (!box)
        return;
    // A click on the button may have left the focus elsewhere; with the box focused, F4 browses
    // for the same file again.
    box->setFocus();
    const QString file = AskListFileToOpen(QStringLiteral("Browse"), box->text());
    // An empty answer keeps the name already in the box.
    if (!file.isEmpty())
        box->setText(file);
}

void TfrmOptions::showEvent(QShowEvent* Event)
{
    // Reloading on every show means a dialog that was cancelled opens again with the session's
    // values, not the abandoned ones.
    FormShow();
    QDialog::showEvent(Event);
}

void TfrmOptions::keyPressEvent(QKeyEvent* Event)
{
    // Demanding no modifiers leaves combinations such as Alt+F4 to their usual meaning.
    if (Event->key() == Qt::Key_F4 && Event->modifiers() == Qt::NoModifier) {
        for (int tag = 0; tag < 5; ++tag) {
            // F4 browses only from one of the five file boxes. With the focus anywhere else the
            // key falls through to QDialog, which also handles Enter and Escape.
            if (focusWidget() == fileBox(tag)) {
                Browse(tag);
                return;
            }
        }
    }
    QDialog::keyPressEvent(Event);
}
