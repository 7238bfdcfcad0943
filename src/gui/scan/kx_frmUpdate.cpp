// kx_frmUpdate.cpp: the update dialog
#include "gui/scan/kx_frmUpdate.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Paths.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_Volumes.h"
#include "scan/kx_unit_Scan.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Carries an update's settings between the caller, the session and a dialog of three pages. A show
// that the program asked for runs FormShow, which loads the folder edit from UpdateSource and
// resets the check boxes, so the caller has to set UpdateSource beforehand. OKBtnClick takes the
// other direction: it writes UpdateSource, ChosenTexts and the session's FoldersOnly, then
// accepts. The remaining options stay in the public controls. On the source page cbReal rules
// which controls are enabled, and each change of the folder text renews the serial.
TfrmUpdate::TfrmUpdate(TSession& Session, QWidget* Parent)
    : QDialog(Parent)
    , m_session(Session)
{
    // tbCatClick relists filecat from this pointer after the categories were edited; while it is
    // null the refill is skipped.
    Texts.Categories = &m_session.Categories;
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Update"));
    pc = NamedControl<QTabWidget>(this, "pc");
    auto* propertiesPage = NamedControl<QWidget>(pc, "tsProperties");
    auto* sourcePage = NamedControl<QWidget>(pc, "tsSource");
    auto* handlersPage = NamedControl<QWidget>(pc, "tsHandlers");
    Texts.Build(propertiesPage, new QFormLayout(propertiesPage));
    buildSourcePage(sourcePage);
    // The page keeps the address of EditExtensions, not a copy, so an editor the owner sets after
    // construction is still the one a double click runs.
    lv_Ext = BuildHandlerPage(handlersPage, &EditExtensions);
    pc->addTab(propertiesPage, QStringLiteral("&Properties"));
    pc->addTab(sourcePage, QStringLiteral("From &Source"));
    pc->addTab(handlersPage, QStringLiteral("&Handlers"));

    QDialogButtonBox* buttons = BuildOkCancel(this, OKBtn, CancelBtn, [this] { OKBtnClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pc);
    layout->addWidget(buttons);

    BindFunctionKeys(this, { Qt::Key_F2, Qt::Key_F4 }, [this](int Key) { return FormKeyDown(Key); });
    resize(480, 400);
}

void TfrmUpdate::buildSourcePage(QWidget* Page)
{
    auto* form = new QFormLayout(Page);
    cbReal = NamedControl<QCheckBox>(Page, "cbReal");
    cbReal->setText(QStringLiteral("Use &Real Source"));
    QFont bold = cbReal->font();
    bold.setBold(true);
    cbReal->setFont(bold);
    connect(cbReal, &QCheckBox::clicked, this, &TfrmUpdate::cbRealClick);
    form->addRow(cbReal);
    edFolder = NamedControl<QLineEdit>(Page, "edFolder");
    edFolder->setReadOnly(true);
    // textChanged also fires for setText, which is how the path of this read-only edit changes, so
    // the serial follows FormShow and the browse button alike.
    connect(edFolder, &QLineEdit::textChanged, this, &TfrmUpdate::edFolderChange);
    SpeedButton1 = NamedControl<QPushButton>(Page, "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("Browse (F4)"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmUpdate::SpeedButton1Click);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(SpeedButton1);
    form->addRow(QStringLiteral("Source:"), folderRow);
    edser = NamedControl<QLineEdit>(Page, "edser");
    edser->setReadOnly(true);
    form->addRow(QStringLiteral("Serial:"), edser);
    edLevels = NamedControl<QSpinBox>(Page, "edLevels");
    edLevels->setRange(0, 0xFFFF); // the walker's level count; 0 is no limit
    form->addRow(QStringLiteral("Levels:"), edLevels);
    cbDel = NamedControl<QCheckBox>(Page, "cbDel");
    cbDel->setText(QStringLiteral("&Delete not found"));
    form->addRow(cbDel);
    cbFoldersOnly = NamedControl<QCheckBox>(Page, "cbFoldersOnly");
    cbFoldersOnly->setText(QStringLiteral("Folders &Only"));
    form->addRow(cbFoldersOnly);
    cbChecksums = BuildChecksumBox(Page, form);
    cbThumbnails = BuildThumbnailBox(Page, form);
}

void TfrmUpdate::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, for instance when a minimized window
    // returns. Running FormShow then would wipe what the user has entered.
    if (!Event->spontaneous())
        FormShow();
}

void TfrmUpdate::FormShow()
{
    pc->setCurrentIndex(0);
    ChosenTexts = {};
    edFolder->setText(UpdateSource);
    Texts.filecat->setEditText(QString());
    Texts.filecom->clear();
    Texts.cbAddFolders->setChecked(false);
    Texts.cbAddFiles->setChecked(false);
    cbDel->setChecked(false);
    cbReal->setChecked(false);
    cbChecksums->setChecked(false);
    cbThumbnails->setChecked(false);
    cbFoldersOnly->setChecked(m_session.FoldersOnly);
    // Refilling keeps the text in the edit, which was emptied above, so the dialog opens with no
    // category.
    FillListCombo(Texts.filecat, m_session.Categories);
    // setChecked does not emit clicked, so the enabled states have to be applied by hand. The call
    // also renews the serial when edFolder already held the same path and sent no textChanged.
    cbRealClick();
    LoadHandlerPage(lv_Ext, m_session.Handlers);
}

void TfrmUpdate::OKBtnClick()
{
    // All results are written before accept closes the dialog. Cancel skips this method, so
    // UpdateSource and the session keep their values and ChosenTexts stays as FormShow emptied it.
    UpdateSource = edFolder->text();
    ChosenTexts = Texts.Chosen();
    m_session.FoldersOnly = cbFoldersOnly->isChecked();
    accept();
}

void TfrmUpdate::cbRealClick()
{
    const bool real = cbReal->isChecked();
    // The casts give the braced list one element type, which the range loop cannot deduce from
    // pointers to different widget classes.
    for (QWidget* control : { static_cast<QWidget*>(edFolder), static_cast<QWidget*>(SpeedButton1),
             static_cast<QWidget*>(cbDel), static_cast<QWidget*>(edser), static_cast<QWidget*>(cbChecksums),
             static_cast<QWidget*>(cbThumbnails) })
        control->setEnabled(real);
    edFolderChange();
}

void TfrmUpdate::edFolderChange()
{
    edser->setText(VolumeText(DriveRoot(edFolder->text()), 1));
}

void TfrmUpdate::SpeedButton1Click()
{
    // F4 arrives through FormKeyDown even while the button is disabled, so the state of cbReal has
    // to be tested here too.
    if (!cbReal->isChecked())
        return;
    const QString folder = AskFolderName(SpeedButton1->text(), edFolder->text());
    // An empty answer leaves the previous source in place.
    if (!folder.isEmpty())
        edFolder->setText(folder);
}

bool TfrmUpdate::FormKeyDown(int Key)
{
    switch (Key) {
    case Qt::Key_F2:
        Texts.tbCatClick();
        return true;
    case Qt::Key_F4:
        SpeedButton1Click();
        return true;
    default:
        return false;
    }
}
