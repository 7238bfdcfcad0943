// kx_frmProperties.cpp: the properties dialog for the library, a volume, folders, files and their tags
#include "gui/properties/kx_frmProperties.h"
#include "app/kx_unit_Session.h"
#include "gui/properties/kx_frmPickList.h"
#include "gui/settings/kx_gui_FormPosition.h"
#include "model/kx_unit_SizeThreads.h"
#include "model/kx_unit_TagClasses.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kEditComments = QStringLiteral("Edit Comments");

template <typename W> W* named(W* Widget, const QString& Name)
{
    Widget->setObjectName(Name);
    return Widget;
}

// A label and its field, or a field with buttons beside it.
QWidget* row(std::initializer_list<QWidget*> Widgets)
{
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* item : Widgets)
        layout->addWidget(item, item == *Widgets.begin() ? 1 : 0);
    return w;
}

QCheckBox* checkBox(const char* Name, const QString& Caption)
{
    return named(new QCheckBox(Caption), QString::fromLatin1(Name));
}

} // namespace

TfrmProperties::TfrmProperties(TSession& Session, QWidget* Parent)
    : QDialog(Parent)
    , m_session(Session)
    , m_edit(Session.Tags)
{
    setObjectName(QStringLiteral("frmProperties"));
    KeepFormPosition(this);
    setWindowTitle(QStringLiteral("Properties"));
    setModal(true);
    pcProp = named(new QTabWidget, QStringLiteral("pcProp"));
    // The pages are built before anything else uses the controls: the builders create the check
    // boxes connected below and enter each field in m_fields, which the fill and write code looks
    // up by text index.
    pcProp->addTab(buildLibraryPage(), QStringLiteral("&Library"));
    pcProp->addTab(buildVolumePage(), QStringLiteral("&Volume"));
    pcProp->addTab(buildFolderPage(), QStringLiteral("&Folder"));
    pcProp->addTab(buildFilePage(), QStringLiteral("F&ile"));
    pcProp->addTab(buildTagsPage(), QStringLiteral("&Tags"));

    btnRefresh = named(new QPushButton(QStringLiteral("&Refresh")), QStringLiteral("btnRefresh"));
    OKBtn = named(new QPushButton(QStringLiteral("O&K")), QStringLiteral("OKBtn"));
    CancelBtn = named(new QPushButton(QStringLiteral("C&ancel")), QStringLiteral("CancelBtn"));
    OKBtn->setDefault(true);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmProperties::btnRefreshClick);
    connect(OKBtn, &QPushButton::clicked, this, &TfrmProperties::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRefresh);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcProp, 1);
    layout->addLayout(buttons);

    // The shortcuts belong to the dialog and not to a page, so F2 and F4 work whichever page is in
    // front.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &TfrmProperties::tbCatClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, this, &TfrmProperties::tbLocClick);
    // clicked is emitted for the user's clicks and not for setChecked, so the first state is set
    // by the direct call below.
    for (QCheckBox* box : { cb_rec_vol, cb_rec_fol })
        connect(box, &QCheckBox::clicked, this, &TfrmProperties::cbRecClick);
    cbRecClick();
    resize(520, 440);
}

TfrmProperties::~TfrmProperties()
{
    // The threads must be gone before the fields they report to, which the base class deletes
    // after this body.
    stopSizeThreads();
}

QLineEdit* TfrmProperties::readOnly(int Text)
{
    auto* edit = named(new QLineEdit, PropTextName(Text));
    edit->setReadOnly(true);
    m_fields[size_t(Text)] = edit;
    return edit;
}

QComboBox* TfrmProperties::listBox(int Text)
{
    auto* box = named(new QComboBox, PropTextName(Text));
    box->setEditable(true);
    // Typed text that is not in the list is kept in the edit field, and Enter does not add it to
    // the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    m_fields[size_t(Text)] = box;
    return box;
}

QPlainTextEdit* TfrmProperties::commentBox(int Text)
{
    auto* box = named(new QPlainTextEdit, PropTextName(Text));
    box->setTabChangesFocus(true);
    m_fields[size_t(Text)] = box;
    return box;
}

QToolButton* TfrmProperties::button(const char* Name, const QString& Caption, void (TfrmProperties::*Handler)())
{
    auto* b = named(new QToolButton, QString::fromLatin1(Name));
    b->setText(Caption);
    b->setToolTip(Caption);
    connect(b, &QToolButton::clicked, this, Handler);
    return b;
}

QWidget* TfrmProperties::buildLibraryPage()
{
    tsLibrary = named(new QWidget, QStringLiteral("tsLibrary"));
    auto* form = new QFormLayout(tsLibrary);
    form->addRow(QStringLiteral("File:"), readOnly(ptLibFile));
    form->addRow(QStringLiteral("Date:"), readOnly(ptLibDate));
    form->addRow(QStringLiteral("Size:"), readOnly(ptLibSize));
    form->addRow(QStringLiteral("&Category:"),
        row({ listBox(ptLibCat),
            button("tbCatLib", QStringLiteral("Edit Categories (F2)"), &TfrmProperties::tbCatClick) }));
    form->addRow(QStringLiteral("Com&ments:"),
        row({ commentBox(ptLibCom), button("SpeedButton2", kEditComments, &TfrmProperties::tbEditClick) }));
    form->addRow(QStringLiteral("Volumes:"), readOnly(ptInfoV));
    form->addRow(QStringLiteral("Folders:"), readOnly(ptInfoF));
    form->addRow(QStringLiteral("Files:"), readOnly(ptInfoFi));
    form->addRow(QStringLiteral("Size:"), readOnly(ptInfoFis));
    return tsLibrary;
}

QWidget* TfrmProperties::buildVolumePage()
{
    tsVolume = named(new QWidget, QStringLiteral("tsVolume"));
    auto* caption = named(new QLineEdit, PropTextName(ptVolCaption));
    // These two fields are plain editable lines made without a helper, so they are entered in
    // m_fields by hand; without the entry Fill would use a null pointer when it enables them.
    m_fields[ptVolCaption] = caption;
    auto* drive = named(new QLineEdit, PropTextName(ptVolDrive));
    m_fields[ptVolDrive] = drive;
    tbEditDrive = button("tbEditDrive", QStringLiteral("Edit Drive (Lock/Unlock)"), &TfrmProperties::tbEditDriveClick);
    // The pressed state is the lock itself: tbEditDriveClick derives read-only from it, and
    // WriteBack takes the typed drive only while it is pressed.
    tbEditDrive->setCheckable(true);
    cb_rec_vol = checkBox("cb_rec_vol", QStringLiteral("&Update Subitems"));
    cb_rec_volow = checkBox("cb_rec_volow", QStringLiteral("&Overwrite"));
    auto* form = new QFormLayout(tsVolume);
    form->addRow(QStringLiteral("Cap&tion:"), caption);
    form->addRow(QStringLiteral("Fullpath:"), readOnly(ptVolPath));
    form->addRow(QStringLiteral("Date:"), readOnly(ptVolDate));
    form->addRow(QStringLiteral("Size:"), readOnly(ptVolSize));
    form->addRow(QStringLiteral("&Serial:"), readOnly(ptVolSer));
    form->addRow(QStringLiteral("&Category:"),
        row({ listBox(ptVolCat),
            button("tbCatVol", QStringLiteral("Edit Categories (F2)"), &TfrmProperties::tbCatClick) }));
    form->addRow(QStringLiteral("&Location:"),
        row({ listBox(ptVolLoc),
            button("tbLoc", QStringLiteral("Edit Locations (F4)"), &TfrmProperties::tbLocClick) }));
    form->addRow(QStringLiteral("&Drive:"), row({ drive, tbEditDrive }));
    form->addRow(QStringLiteral("Com&ments:"),
        row({ commentBox(ptVolCom), button("tbEdit", kEditComments, &TfrmProperties::tbEditClick) }));
    form->addRow(row({ cb_rec_vol, cb_rec_volow }));
    return tsVolume;
}

QWidget* TfrmProperties::buildFolderPage()
{
    tsFolder = named(new QWidget, QStringLiteral("tsFolder"));
    cb_rec_fol = checkBox("cb_rec_fol", QStringLiteral("&Update Subitems"));
    cb_rec_folow = checkBox("cb_rec_folow", QStringLiteral("&Overwrite"));
    auto* form = new QFormLayout(tsFolder);
    form->addRow(QStringLiteral("Cap&tion:"), readOnly(ptCatCaption));
    form->addRow(QStringLiteral("Fullpath:"), readOnly(ptCatPath));
    form->addRow(QStringLiteral("Date:"), readOnly(ptCatDate));
    form->addRow(QStringLiteral("Size:"), readOnly(ptCatSize));
    form->addRow(QStringLiteral("&Category:"),
        row({ listBox(ptCatCat),
            button("tbCatFolders", QStringLiteral("Edit Categories (F2)"), &TfrmProperties::tbCatClick) }));
    form->addRow(QStringLiteral("Com&ments:"),
        row({ commentBox(ptCatCom), button("SpeedButton1", kEditComments, &TfrmProperties::tbEditClick) }));
    form->addRow(row({ cb_rec_fol, cb_rec_folow }));
    return tsFolder;
}

QWidget* TfrmProperties::buildFilePage()
{
    tsFile = named(new QWidget, QStringLiteral("tsFile"));
    auto* form = new QFormLayout(tsFile);
    form->addRow(QStringLiteral("Cap&tion:"), readOnly(ptFileCaption));
    form->addRow(QStringLiteral("Fullpath:"), readOnly(ptFilePath));
    form->addRow(QStringLiteral("Date:"), readOnly(ptFileDate));
    form->addRow(QStringLiteral("Size:"), readOnly(ptFileSize));
    form->addRow(QStringLiteral("&Category:"),
        row({ listBox(ptFileCat),
            button("tbCatFiles", QStringLiteral("Edit Categories (F2)"), &TfrmProperties::tbCatClick) }));
    form->addRow(QStringLiteral("Com&ments:"),
        row({ commentBox(ptFileCom), button("SpeedButton3", kEditComments, &TfrmProperties::tbEditClick) }));
    return tsFile;
}

QWidget* TfrmProperties::buildTagsPage()
{
    tsTags = named(new QWidget, QStringLiteral("tsTags"));
    tb = named(new QToolBar, QStringLiteral("tb"));
    tbAdd = tb->addAction(QStringLiteral("Add"), this, &TfrmProperties::tbAddClick);
    tbAdd->setObjectName(QStringLiteral("tbAdd"));
    tbDelete = tb->addAction(QStringLiteral("Delete"), this, &TfrmProperties::tbDeleteClick);
    tbDelete->setObjectName(QStringLiteral("tbDelete"));
    vle = named(new QTableWidget(0, 2), QStringLiteral("vle"));
    vle->setHorizontalHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Value") });
    vle->verticalHeader()->hide();
    vle->setColumnWidth(0, 150);
    vle->setColumnWidth(1, 256);
    vle->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(tsTags);
    layout->addWidget(tb);
    layout->addWidget(vle, 1);
    return tsTags;
}

// The control type decides how a value is set, so callers need only the index. A combo box gets
// its edit text, which need not match a list entry; an index with no control is passed over.
void TfrmProperties::setText(int Text, const QString& Value)
{
    QWidget* w = m_fields[size_t(Text)];
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(Value);
    else if (auto* box = qobject_cast<QComboBox*>(w))
        box->setEditText(Value);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->setPlainText(Value);
}

QString TfrmProperties::text(int Text) const
{
    const QWidget* w = m_fields[size_t(Text)];
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    if (auto* box = qobject_cast<const QComboBox*>(w))
        return box->currentText();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(w))
        return memo->toPlainText();
    return {};
}

// Only keeps the pointers, which it does not own; the pages are filled from them when the dialog
// is shown. done drops them, so each showing needs a new call.
void TfrmProperties::SetSelection(
    const QList<TLibFolderItem*>& Entries, const QList<TLibNode*>& Nodes, TLibNode* Current)
{
    m_entries = Entries;
    m_nodes = Nodes;
    m_current = Current;
}

void TfrmProperties::fillLists()
{
    const QStringList categories = m_session.Categories.ToStringList();
    const QStringList locations = m_session.Locations.ToStringList();
    for (int t : { ptLibCat, ptVolCat, ptCatCat, ptFileCat, ptVolLoc }) {
        auto* box = static_cast<QComboBox*>(m_fields[size_t(t)]);
        // clear and addItems change the edit text of a combo box, so what the user sees or has
        // typed is saved and put back.
        const QString shown = box->currentText();
        box->clear();
        box->addItems(t == ptVolLoc ? locations : categories);
        box->setEditText(shown);
    }
}

void TfrmProperties::Fill()
{
    // setChecked does not emit clicked, so the handler is called to lock the drive field again.
    tbEditDrive->setChecked(false);
    tbEditDriveClick();
    fillLists();
    m_edit.SizeUnit = m_session.SizeUnit;
    // m_edit collects the texts for the selection, and the controls are then filled from its
    // Texts; WriteBack later hands the edited values back to it.
    m_edit.Fill(m_session.Library.get(), m_entries, m_nodes, m_current);
    for (int t = 0; t < ptCount; ++t)
        setText(t, m_edit.Texts[size_t(t)]);
    vle->setRowCount(0);
    for (const QString& line : std::as_const(m_edit.TagCaptions)) {
        const int r = vle->rowCount();
        vle->insertRow(r);
        // A line of the form Genre=Jazz is split into a fixed name and an editable value;
        // WriteBack joins them with an equals sign again.
        auto* key = new QTableWidgetItem(TStringList::NameOf(line));
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        vle->setItem(r, 0, key);
        vle->setItem(r, 1, new QTableWidgetItem(TStringList::ValueOf(line)));
    }
    // A page that was not filled shows nothing of the objects, so it offers nothing to edit.
    const auto enable = [this](std::initializer_list<int> Texts, bool On) {
        for (int t : Texts)
            m_fields[size_t(t)]->setEnabled(On);
    };
    enable({ ptLibCat, ptLibCom }, m_edit.LibraryFilled);
    enable({ ptFileCat, ptFileCom }, m_edit.FilesFilled);
    enable({ ptCatCat, ptCatCom }, m_edit.FoldersFilled);
    enable({ ptVolCaption, ptVolCat, ptVolCom, ptVolLoc, ptVolDrive }, m_edit.Volume != nullptr);
    vle->setEnabled(m_edit.FilesFilled);
    tb->setEnabled(m_edit.FilesFilled);
    cbRecClick();
}

void TfrmProperties::WriteBack()
{
    // The editable texts must hold the indexes from 0 to ptEditableCount - 1, ptVolDrive among
    // them; the texts from there on are for display and are not read back.
    std::array<QString, ptEditableCount> shown;
    for (int t = 0; t < ptEditableCount; ++t)
        shown[size_t(t)] = text(t);
    // A locked drive field keeps the volume's path whatever it shows.
    if (!tbEditDrive->isChecked())
        shown[ptVolDrive] = m_edit.Texts[ptVolDrive];
    QStringList captions;
    for (int r = 0; r < vle->rowCount(); ++r) {
        // A cell without an item gives a null pointer and counts as empty text, so a row with a
        // name alone becomes the name and an equals sign.
        const QTableWidgetItem* key = vle->item(r, 0);
        const QTableWidgetItem* value = vle->item(r, 1);
        captions << (key ? key->text() : QString()) + u'=' + (value ? value->text() : QString());
    }
    TSubitemOptions subitems;
    subitems.Folders = cb_rec_fol->isChecked();
    subitems.FoldersOverwrite = cb_rec_folow->isChecked();
    subitems.Volume = cb_rec_vol->isChecked();
    subitems.VolumeOverwrite = cb_rec_volow->isChecked();
    Changed = m_edit.WriteBack(shown, captions, subitems);
}

void TfrmProperties::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, for example after the window was minimised.
    // Filling again then would throw away the user's edits.
    if (Event->spontaneous())
        return;
    // Fill comes first: it sets m_edit.Current, which decides whether threads start, and it would
    // overwrite the sizes they report.
    Fill();
    startSizeThreads();
}

void TfrmProperties::done(int Result)
{
    // OK, Cancel and closing the window all end here, so the threads are stopped and the selection
    // is dropped however the dialog ends.
    stopSizeThreads();
    m_entries.clear();
    m_nodes.clear();
    m_current = nullptr;
    QDialog::done(Result);
}

void TfrmProperties::OKBtnClick()
{
    // The threads read the library that WriteBack is about to change.
    stopSizeThreads();
    // WriteBack sets Changed before accept closes the dialog, so the caller can read it once the
    // dialog has returned.
    WriteBack();
    accept();
}

void TfrmProperties::startSizeThreads()
{
    // No threads start without a current node. With one, m_edit.Volume must be set too, as its
    // node is used below.
    if (!m_edit.Current)
        return;
    // The tree is prepared once for all three threads, before the first of them starts reading it.
    PrepareForSizeThreads(&m_session.VolumeTree);
    startSizeThread(m_librarySize, nullptr, ptInfoFis);
    startSizeThread(m_volumeSize, m_edit.Volume->Node, ptVolSize);
    startSizeThread(m_folderSize, m_edit.Current, ptCatSize);
}

// Starts a worker for Node, or for the whole volume tree when Node is null, and shows each total
// it reports in the field Target. That must be a line edit, because the cast is not checked. A
// thread already in Thread is deleted when the new one takes its place.
void TfrmProperties::startSizeThread(std::unique_ptr<TFolderFileSizeThread>& Thread, const TLibNode* Node, int Target)
{
    auto* field = static_cast<QLineEdit*>(m_fields[size_t(Target)]);
    field->setText(SizeText(m_session.SizeUnit, 0));
    Thread = std::make_unique<TFolderFileSizeThread>(Node ? nullptr : &m_session.VolumeTree, Node);
    TFolderFileSizeThread* t = Thread.get();
    // The thread object lives on this thread: the report runs here, and is dropped with the
    // object when it is deleted before the report is handled.
    connect(t, &TFileSizeThread::TotalChanged, t, [this, t, field](qint64 Total) {
        // A report can be queued already when a stop is requested, so the flag is checked before
        // the field is written.
        if (!t->StopRequested())
            field->setText(SizeText(m_session.SizeUnit, double(Total)));
    });
    // Started only after the connection is made, so no report is missed; the low priority leaves
    // the processor to the user interface.
    t->start(QThread::LowPriority);
}

// Deletes the thread objects. Resetting an empty pointer does nothing, so the calls from
// OKBtnClick, done and the destructor may follow one another.
void TfrmProperties::stopSizeThreads()
{
    m_librarySize.reset();
    m_volumeSize.reset();
    m_folderSize.reset();
}

bool TfrmProperties::SizeThreadsRunning() const
{
    // A thread object stays after its work is done, so a pointer that is set does not mean it is
    // running.
    for (const auto* t : { m_librarySize.get(), m_volumeSize.get(), m_folderSize.get() }) {
        if (t && t->isRunning())
            return true;
    }
    return false;
}

void TfrmProperties::tbCatClick()
{
    // The editor is a callback that may be left unset. The lists are read again in any case, and
    // fillLists keeps the text shown on each page.
    if (EditCategories)
        EditCategories();
    fillLists();
}

void TfrmProperties::tbLocClick()
{
    if (EditLocations)
        EditLocations();
    fillLists();
}

void TfrmProperties::tbEditClick()
{
    // The edit buttons of four pages share this handler, so the page in front decides which
    // comment is meant. On the tags page both indexes stay -1 and nothing happens.
    QWidget* page = pcProp->currentWidget();
    int caption = -1, comments = -1;
    if (page == tsLibrary)
        caption = ptLibFile, comments = ptLibCom;
    else if (page == tsVolume)
        caption = ptVolCaption, comments = ptVolCom;
    else if (page == tsFolder)
        caption = ptCatCaption, comments = ptCatCom;
    else if (page == tsFile)
        caption = ptFileCaption, comments = ptFileCom;
    if (comments < 0 || !EditText || !m_fields[size_t(comments)]->isEnabled())
        return;
    // The callback works on a copy, and the box changes only when it returns true. The library
    // itself gets the text on OK.
    QString value = text(comments);
    if (EditText(kEditComments + QStringLiteral(" - ") + text(caption), value))
        setText(comments, value);
}

void TfrmProperties::tbEditDriveClick()
{
    static_cast<QLineEdit*>(m_fields[ptVolDrive])->setReadOnly(!tbEditDrive->isChecked());
}

void TfrmProperties::btnRefreshClick()
{
    // Library must not be null here. The new counts go straight to the fields, and edits on the
    // pages are left alone.
    TLibObj& lib = *m_session.Library;
    lib.Recount();
    setText(ptInfoV, QString::number(lib.VolumeCount));
    setText(ptInfoF, QString::number(lib.FolderCount));
    setText(ptInfoFi, QString::number(lib.FileCount));
}

void TfrmProperties::cbRecClick()
{
    // Overwriting only has a meaning while subitems are updated, so each overwrite box follows its
    // update box.
    cb_rec_volow->setEnabled(cb_rec_vol->isChecked());
    cb_rec_folow->setEnabled(cb_rec_fol->isChecked());
}

void TfrmProperties::tbAddClick()
{
    QStringList captions;
    CaptionList(m_session.Tags, captions);
    TfrmPickList pick(this);
    for (const QString& caption : pick.Pick(captions)) {
        bool present = false;
        // Names are compared without regard to case, so Genre is skipped when genre is there. Rows
        // added in this loop are compared too, so the same caption picked twice gives one row.
        for (int r = 0; r < vle->rowCount() && !present; ++r)
            present = vle->item(r, 0) && vle->item(r, 0)->text().compare(caption, Qt::CaseInsensitive) == 0;
        if (present)
            continue;
        const int r = vle->rowCount();
        vle->insertRow(r);
        auto* key = new QTableWidgetItem(caption);
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        vle->setItem(r, 0, key);
        vle->setItem(r, 1, new QTableWidgetItem);
    }
}

void TfrmProperties::tbDeleteClick()
{
    // currentRow is -1 when no cell is current. Only the table row goes now; the tags themselves
    // are written back on OK.
    if (vle->currentRow() >= 0)
        vle->removeRow(vle->currentRow());
}
