// kx_frmNewVolume.cpp: the add-volume dialog
#include "gui/scan/kx_frmNewVolume.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Paths.h"
#include "gui/scan/kx_gui_FolderPathEdit.h"
#include "gui/scan/kx_gui_MediaList.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_MediaWatch.h"
#include "platform/kx_unit_Registry.h"
#include "platform/kx_unit_Shell.h"
#include "platform/kx_unit_Volumes.h"
#include "scan/kx_unit_Scan.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

// Lets the user choose a source folder, texts and options for a new volume, and keeps most of
// those choices between showings. Each non-spontaneous show runs FormShow, which refills the
// lists, restores the stored settings and then settles the folder. The folder box is the meeting
// point: the tree and the media list write into it, and its change handler updates the serial and
// proposes a title. OK copies the result into the Chosen fields before accepting, and done stores
// the settings on any result. The collection drop-down holds plain node pointers, so the dialog
// observes the tree to drop those that die.
constexpr int kNodeRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 12;

// Shows the collections nodes in the drop-down indented by their level, as the tree does.
class TIndentDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Shifts only the left edge of a copied option, so the right edge stays put and the row gets
    // narrower: level 2 starts 2 * 12 = 24 pixels further in.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QStyleOptionViewItem option(Option);
        option.rect.setLeft(option.rect.left() + Index.data(kLevelRole).toInt() * kIndentPixels);
        QStyledItemDelegate::paint(Painter, option, Index);
    }
};

} // namespace

const QString TfrmNewVolume::RegistryKey = SettingsRoot + QStringLiteral("frmNewVolume");

TfrmNewVolume::TfrmNewVolume(TSession& Session, QWidget* Parent)
    : QDialog(Parent)
    , m_session(Session)
{
    // Texts gets the address of the session's list, not a copy, so the session must outlive this
    // dialog.
    Texts.Categories = &m_session.Categories;
    setObjectName(QStringLiteral("frmNewVolume"));
    setWindowTitle(QStringLiteral("New Volume"));
    pc = NamedControl<QTabWidget>(this, "pc");
    auto* volumePage = NamedControl<QWidget>(pc, "tsVolume");
    auto* propertiesPage = NamedControl<QWidget>(pc, "tsProperties");
    auto* handlersPage = NamedControl<QWidget>(pc, "tsHandlers");
    buildVolumePage(volumePage);
    buildPropertiesPage(propertiesPage);
    lv_Ext = BuildHandlerPage(handlersPage, &EditExtensions);
    pc->addTab(volumePage, QStringLiteral("&Volume"));
    pc->addTab(propertiesPage, QStringLiteral("&Properties"));
    pc->addTab(handlersPage, QStringLiteral("&Handlers"));

    cbNew = NamedControl<QCheckBox>(this, "cbNew");
    cbNew->setText(QStringLiteral("&Insert New Volume After"));
    cbIncr = NamedControl<QCheckBox>(this, "cbIncr");
    cbIncr->setText(QStringLiteral("I&ncrement Volume Title"));
    QDialogButtonBox* buttons = BuildOkCancel(this, OKBtn, CancelBtn, [this] { OKBtnClick(); });

    auto* bottom = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    checks->addWidget(cbNew);
    checks->addWidget(cbIncr);
    bottom->addLayout(checks);
    bottom->addStretch();
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pc);
    layout->addLayout(bottom);

    BindFunctionKeys(
        this, { Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F6 }, [this](int Key) { return FormKeyDown(Key); });
    resize(520, 520);
}

void TfrmNewVolume::buildVolumePage(QWidget* Page)
{
    auto* form = new QFormLayout(Page);
    edTitle = NamedControl<QLineEdit>(Page, "edTitle");
    form->addRow(QStringLiteral("Title:"), edTitle);
    // textEdited fires for the user's typing but not for setText, so titles proposed by the code
    // do not count as typed.
    connect(edTitle, &QLineEdit::textEdited, this, [this] { m_titleTyped = true; });
    edFolder = NamedControl<QLineEdit>(Page, "edFolder");
    form->addRow(QStringLiteral("Folder:"), edFolder);
    // textChanged also fires for setText, so a folder coming from the tree, the media list or the
    // settings passes through edFolderChange like a typed one.
    connect(edFolder, &QLineEdit::textChanged, this, &TfrmNewVolume::edFolderChange);

    lvMedia = new TMediaList(Page, TMediaWatch::ForDesktop(this));
    lvMedia->setMaximumHeight(lvMedia->fontMetrics().height() * 8); // a few rows: media are few
    connect(lvMedia, &TMediaList::MediumChosen, this, &TfrmNewVolume::lvMediaChosen);
    form->addRow(lvMedia);

    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QStringLiteral("/"));
    cbDr = NamedControl<QTreeView>(Page, "cbDr");
    cbDr->setModel(m_folders);
    cbDr->setHeaderHidden(true);
    cbDr->setUniformRowHeights(true);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        cbDr->hideColumn(column);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(cbDr->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmNewVolume::cbDrChange);
    form->addRow(cbDr);
    // The path goes to SetPickerPath, which moves the tree without signals, so the tree does not
    // write back into the box it is following.
    AttachFolderPathEdit(edFolder, [this](const QString& Path) { SetPickerPath(Path); });

    btnBrowse = NamedControl<QPushButton>(Page, "btnBrowse");
    btnBrowse->setText(QStringLiteral("Browse (F4)"));
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmNewVolume::btnBrowseClick);
    btnOpen = NamedControl<QPushButton>(Page, "btnOpen");
    btnOpen->setText(QStringLiteral("Open (F6)"));
    connect(btnOpen, &QPushButton::clicked, this, &TfrmNewVolume::btnOpenClick);
    auto* folderButtons = new QHBoxLayout;
    folderButtons->addWidget(btnBrowse);
    folderButtons->addWidget(btnOpen);
    folderButtons->addStretch();
    form->addRow(folderButtons);

    edser = NamedControl<QLineEdit>(Page, "edser");
    edser->setReadOnly(true);
    form->addRow(QStringLiteral("Serial:"), edser);
    edLevels = NamedControl<QSpinBox>(Page, "edLevels");
    edLevels->setRange(0, 0xFFFF); // the walker's level count; 0 is no limit
    // A bare 0 reads as "nothing"; it is the opposite.
    edLevels->setSpecialValueText(QStringLiteral("0 (all levels)"));
    edLevels->setToolTip(QStringLiteral("How many folder levels below the source are read; 0 reads them all"));
    form->addRow(QStringLiteral("Levels:"), edLevels);
    cbFoldersOnly = NamedControl<QCheckBox>(Page, "cbFoldersOnly");
    cbFoldersOnly->setText(QStringLiteral("Folders &Only"));
    form->addRow(cbFoldersOnly);
    cbChecksums = BuildChecksumBox(Page, form);
    cbThumbnails = BuildThumbnailBox(Page, form);
}

void TfrmNewVolume::buildPropertiesPage(QWidget* Page)
{
    auto* form = new QFormLayout(Page);
    Texts.Build(Page, form);
    volLoc = NamedControl<QComboBox>(Page, "volLoc");
    volLoc->setEditable(true);
    volLoc->setInsertPolicy(QComboBox::NoInsert);
    tbLoc = NamedControl<QToolButton>(Page, "tbLoc");
    tbLoc->setText(QStringLiteral("..."));
    tbLoc->setToolTip(QStringLiteral("Edit Locations (F3)"));
    connect(tbLoc, &QToolButton::clicked, this, &TfrmNewVolume::tbLocClick);
    auto* locRow = new QHBoxLayout;
    locRow->addWidget(volLoc, 1);
    locRow->addWidget(tbLoc);
    form->addRow(QStringLiteral("Location:"), locRow);
    combo = NamedControl<QComboBox>(Page, "combo");
    combo->setItemDelegate(new TIndentDelegate(combo));
    form->addRow(QStringLiteral("Collection:"), combo);
}

// Entry 0 is the blank one and -1 means no entry, so both give null. An entry whose node has been
// destroyed also gives null, because BeforeDestroy cleared its pointer.
TLibNode* TfrmNewVolume::ChosenCollection() const
{
    return combo->currentIndex() > 0 ? static_cast<TLibNode*>(combo->currentData(kNodeRole).value<void*>()) : nullptr;
}

QString TfrmNewVolume::PickerPath() const
{
    const QModelIndex current = cbDr->currentIndex();
    return current.isValid() ? m_folders->filePath(current) : QString();
}

// Moves the tree to Path without touching the folder box. A path the model cannot find leaves the
// current row as it was.
void TfrmNewVolume::SetPickerPath(const QString& Path)
{
    // index() finds only folders the model has read; making the path its root reads it now.
    m_folders->setRootPath(Path);
    const QModelIndex index = m_folders->index(Path);
    if (!index.isValid())
        return;
    // Without the block, currentChanged would run cbDrChange, which overwrites the folder box and
    // proposes a new title. The view misses the signal too, so the scrolling is done by hand
    // below.
    const QSignalBlocker blocker(cbDr->selectionModel());
    cbDr->setCurrentIndex(index);
    cbDr->scrollTo(index);
}

void TfrmNewVolume::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; filling again then would discard what the user has entered.
    if (!Event->spontaneous())
        FormShow();
}

void TfrmNewVolume::done(int Result)
{
    // Accepting, cancelling and closing the window all end here, so the settings are stored even
    // after Cancel. This comes first because QDialog::done hides the dialog and emits the signals
    // that callers may react to.
    FormClose();
    QDialog::done(Result);
}

// The order matters: the collections must be listed before readRegistry selects one by position,
// and a handed-over folder must come after it, or the stored folder would replace it.
void TfrmNewVolume::FormShow()
{
    pc->setCurrentIndex(0);
    fillCollections();
    FillListCombo(Texts.filecat, m_session.Categories);
    FillListCombo(volLoc, m_session.Locations);
    ChosenFolder.clear();
    // The check box still has its state from the last showing here, as readRegistry sets it only
    // later.
    if (!cbIncr->isChecked())
        ChosenTitle.clear();
    ChosenTexts = {};
    // Reset before readRegistry, whose folder text may already lead to a title proposal.
    m_titleTyped = false;
    readRegistry();
    // A folder handed over (dropped on the main window) wins; without any, the tree opens at home.
    if (!GivenFolder.isEmpty()) {
        // The exchange empties GivenFolder, so it counts for this showing only and the next one
        // goes back to the stored folder.
        edFolder->setText(std::exchange(GivenFolder, QString()));
        SetPickerPath(edFolder->text());
    } else if (edFolder->text().isEmpty()) {
        SetPickerPath(QDir::homePath());
    }
    LoadHandlerPage(lv_Ext, m_session.Handlers);
    // SetPickerPath raises no signal, so the tree's choice is applied by hand. With an empty box
    // this copies the home folder into it; with a matching path it replaces the path proposed as
    // title by the volume's text. A folder the tree could not reach is left alone.
    if (edFolder->text().isEmpty() || edFolder->text() == PickerPath())
        cbDrChange();
    lvMedia->Fill();
}

// TreeDestroyed sets m_collections to null, so a tree that went first is not called here.
TfrmNewVolume::~TfrmNewVolume()
{
    if (m_collections)
        m_collections->RemoveObserver(this);
}

void TfrmNewVolume::fillCollections()
{
    combo->clear();
    combo->addItem(QString());
    // The registration outlasts a showing, so it is renewed only if the tree is another one or was
    // destroyed since; otherwise each show would add the dialog again.
    if (m_collections != &m_session.CollectionTree) {
        if (m_collections)
            m_collections->RemoveObserver(this);
        m_collections = &m_session.CollectionTree;
        m_collections->AddObserver(this);
    }
    for (TLibNode* node : m_collections->Items()) {
        // addItem stores its data argument under Qt::UserRole, so kNodeRole must keep that value
        // for the pointer to be found again.
        combo->addItem(CollectionPicture ? CollectionPicture(node) : QIcon(), node->Text(),
            QVariant::fromValue(static_cast<void*>(node)));
        combo->setItemData(combo->count() - 1, node->Level(), kLevelRole);
    }
}

// Node and its subtree still exist here: every entry that names one of them forgets it.
void TfrmNewVolume::BeforeDestroy(TLibNode* Node)
{
    // A null Node stands for the whole tree. Rows are kept and only their pointers cleared, so the
    // positions of the others do not shift; if row 3 is selected and its node goes, row 3 stays
    // selected but ChosenCollection returns null.
    for (int i = 1; i < combo->count(); ++i) {
        const auto* listed = static_cast<const TLibNode*>(combo->itemData(i, kNodeRole).value<void*>());
        if (listed && (!Node || listed == Node || listed->HasAsParent(Node)))
            combo->setItemData(i, QVariant::fromValue(static_cast<void*>(nullptr)), kNodeRole);
    }
}

void TfrmNewVolume::TreeDestroyed(TLibTree*)
{
    BeforeDestroy(nullptr);
    m_collections = nullptr;
}

// Each control's present value serves as the default, so a setting that was not stored leaves the
// control as it is.
void TfrmNewVolume::readRegistry()
{
    const QString& key = RegistryKey;
    m_pickerRoot = ReadRegValue(key, QStringLiteral("Root"), m_pickerRoot);
    if (!m_pickerRoot.isEmpty())
        cbDr->setRootIndex(m_folders->index(m_pickerRoot));
    // If this changes the text, edFolderChange runs at once and may propose the path as title.
    edFolder->setText(ReadRegValue(key, QStringLiteral("Folder"), edFolder->text()));
    if (!edFolder->text().isEmpty())
        SetPickerPath(edFolder->text());
    edLevels->setValue(ReadRegValue(key, QStringLiteral("Levels"), edLevels->value()));
    Texts.filecat->setEditText(ReadRegValue(key, QStringLiteral("DefCat"), Texts.filecat->currentText()));
    Texts.filecom->setText(ReadRegValue(key, QStringLiteral("DefCom"), Texts.filecom->text()));
    Texts.cbAddFolders->setChecked(
        ReadRegValue(key, QStringLiteral("Add to folders"), Texts.cbAddFolders->isChecked()));
    Texts.cbAddFiles->setChecked(ReadRegValue(key, QStringLiteral("Add to files"), Texts.cbAddFiles->isChecked()));
    cbNew->setChecked(ReadRegValue(key, QStringLiteral("Repeat"), cbNew->isChecked()));
    cbIncr->setChecked(ReadRegValue(key, QStringLiteral("Increment"), cbIncr->isChecked()));
    // The collection is stored as its position in the list, with 0 for the blank entry. A position
    // past the end is ignored: with 4 entries, a stored 5 leaves the blank entry that
    // fillCollections made current.
    const int collection = ReadRegValue(key, QStringLiteral("Collection"), combo->currentIndex());
    if (collection < combo->count())
        combo->setCurrentIndex(collection);
    // This one comes from the session, not from the stored settings, and goes back there only on
    // OK, so Cancel drops a change to it.
    cbFoldersOnly->setChecked(m_session.FoldersOnly);
    cbChecksums->setChecked(ReadRegValue(key, QStringLiteral("Checksums"), cbChecksums->isChecked()));
    cbThumbnails->setChecked(ReadRegValue(key, QStringLiteral("Thumbnails"), cbThumbnails->isChecked()));
}

void TfrmNewVolume::FormClose()
{
    const QString& key = RegistryKey;
    WriteRegValue(key, QStringLiteral("Root"), m_pickerRoot);
    WriteRegValue(key, QStringLiteral("Folder"), edFolder->text());
    WriteRegValue(key, QStringLiteral("DefCat"), Texts.filecat->currentText());
    WriteRegValue(key, QStringLiteral("DefCom"), Texts.filecom->text());
    WriteRegValue(key, QStringLiteral("Levels"), edLevels->value());
    WriteRegValue(key, QStringLiteral("Add to folders"), Texts.cbAddFolders->isChecked());
    WriteRegValue(key, QStringLiteral("Add to files"), Texts.cbAddFiles->isChecked());
    WriteRegValue(key, QStringLiteral("Repeat"), cbNew->isChecked());
    WriteRegValue(key, QStringLiteral("Increment"), cbIncr->isChecked());
    WriteRegValue(key, QStringLiteral("Collection"), combo->currentIndex());
    WriteRegValue(key, QStringLiteral("Checksums"), cbChecksums->isChecked());
    WriteRegValue(key, QStringLiteral("Thumbnails"), cbThumbnails->isChecked());
}

// An empty folder is accepted as a volume without a source; a non-empty one must be a readable
// folder, otherwise the message is shown and the dialog stays open with nothing taken over.
void TfrmNewVolume::OKBtnClick()
{
    // A mistyped folder would otherwise become an empty volume.
    const QFileInfo folder(edFolder->text());
    if (!edFolder->text().isEmpty() && !(folder.isDir() && folder.isReadable())) {
        ShowErrorText(FormatText(GetText(QStringLiteral("msgsNoSource")), { edFolder->text() }));
        return;
    }
    ChosenFolder = edFolder->text();
    ChosenTitle = edTitle->text();
    ChosenTexts = Texts.Chosen();
    // Set after the assignment above, which replaces the whole structure, including Location.
    ChosenTexts.Location = volLoc->currentText();
    m_session.FoldersOnly = cbFoldersOnly->isChecked();
    // Comes last because it closes the dialog through done, and the caller may read the Chosen
    // fields from then on.
    accept();
}

// A title the user typed is kept until the next show, and with the increment box checked no
// proposal is made at all.
void TfrmNewVolume::proposeTitle(const QString& Title)
{
    if (!cbIncr->isChecked() && !m_titleTyped)
        edTitle->setText(Title);
}

void TfrmNewVolume::cbDrChange()
{
    const QString path = PickerPath();
    // A changed text first runs edFolderChange, which proposes the bare path as title; the
    // proposal below then replaces it with the volume's text, so it must come after this line.
    edFolder->setText(path);
    proposeTitle(VolumeText(path, 0));
    edser->setText(VolumeText(DriveRoot(edFolder->text()), 1));
}

void TfrmNewVolume::edFolderChange()
{
    const QString folder = edFolder->text();
    // Clearing the box leaves the last title and serial standing.
    if (folder.isEmpty())
        return;
    proposeTitle(folder);
    edser->setText(VolumeText(DriveRoot(folder), 1));
}

void TfrmNewVolume::btnBrowseClick()
{
    const QString folder = AskFolderName(btnBrowse->text(), edFolder->text());
    // An empty answer means no folder was chosen, and the present one stays.
    if (!folder.isEmpty())
        edFolder->setText(folder);
}

void TfrmNewVolume::btnOpenClick()
{
    if (!edFolder->text().isEmpty())
        OpenWithShell(edFolder->text());
}

void TfrmNewVolume::tbLocClick()
{
    if (EditLocations)
        EditLocations();
    // The list just edited, which is also the one shown when the dialog opens.
    FillListCombo(volLoc, m_session.Locations);
}

void TfrmNewVolume::lvMediaChosen(const TMedium& Medium)
{
    // cleanPath drops a trailing slash, so "/media/disk/" becomes "/media/disk".
    const QString folder = QDir::cleanPath(Medium.MountPoint);
    SetPickerPath(folder);
    edFolder->setText(folder);
    // After setText for the same reason as in cbDrChange: the label has to replace the path that
    // edFolderChange proposed.
    proposeTitle(Medium.Label);
}

// The result tells the key binding whether the key was used. Each key calls the same handler as
// its button, so both ways behave alike.
bool TfrmNewVolume::FormKeyDown(int Key)
{
    switch (Key) {
    case Qt::Key_F2:
        Texts.tbCatClick();
        return true;
    case Qt::Key_F3:
        tbLocClick();
        return true;
    case Qt::Key_F4:
        btnBrowseClick();
        return true;
    case Qt::Key_F6:
        btnOpenClick();
        return true;
    default:
        return false;
    }
}
