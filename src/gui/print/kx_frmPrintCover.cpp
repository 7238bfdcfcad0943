// kx_frmPrintCover.cpp: cover printing dialog
#include "gui/print/kx_frmPrintCover.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_DisplayText.h"
#include "base/kx_unit_StringList.h"
#include "gui/print/kx_gui_FontDialog.h"
#include "gui/print/kx_gui_PrintPreview.h"
#include "model/kx_unit_LibClasses.h"
#include "model/kx_unit_LibTree.h"
#include "platform/kx_unit_Ask.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Lets the user edit the texts of a cover, see them drawn on a preview page, and print that page
// or save it as PDF. Execute stores the folder and captions, then showEvent fills the fields from
// them and draws. After that the texts come from the edit fields: CoverData reads them, and the
// Cover and List buttons decide which drawing function receives them. Typing alone draws nothing
// until Redraw runs. The font lives in the preview; it is loaded from the session on construction
// and stored back in done.
constexpr int kZoomToFitIndex = 4;

// Colours are stored as the Windows program stored them: 0x00BBGGRR.
QColor colorFromRef(qint32 Ref)
{
    // Red sits in the lowest byte: 0x000080FF gives red 255, green 128 and blue 0.
    return QColor(Ref & 0xFF, (Ref >> 8) & 0xFF, (Ref >> 16) & 0xFF);
}

// The inverse of colorFromRef: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Alpha is
// dropped.
qint32 colorToRef(const QColor& Color)
{
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}

QToolButton* toolButton(QToolBar* Bar, const char* Name, const QString& Text)
{
    auto* button = new QToolButton(Bar);
    button->setObjectName(QString::fromLatin1(Name));
    button->setText(Text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Bar->addWidget(button);
    return button;
}

// The page belongs to the tab widget and the edit to the page, so Qt frees both. Wrapping is off
// so that one row on screen is one line of the list.
QPlainTextEdit* itemsPage(QTabWidget* Pages, const char* PageName, const char* Name, const QString& Caption)
{
    auto* page = new QWidget(Pages);
    page->setObjectName(QString::fromLatin1(PageName));
    auto* edit = new QPlainTextEdit(page);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    Pages->addTab(page, Caption);
    return edit;
}

void setLines(QPlainTextEdit* Edit, const QStringList& Lines)
{
    Edit->setPlainText(Lines.join(u'\n'));
}

} // namespace

TfrmPrintCover::TfrmPrintCover(TSession& Session, QWidget* Parent)
    : QDialog(Parent)
    , m_session(Session)
{
    setObjectName(QStringLiteral("frmPrintCover"));
    setWindowTitle(QStringLiteral("Print Cover"));
    // Must come first: ApplyZoom reads cbZoom and sets Preview, and loadFont sets Preview, and
    // these widgets are made here.
    createPanels();
    ApplyZoom();
    loadFont();
    resize(960, 680);
}

// Uses pgCover as parent, so createPanels has to make the tab widget before it calls this.
QWidget* TfrmPrintCover::createLabelPage()
{
    auto* page = new QWidget(pgCover);
    page->setObjectName(QStringLiteral("tsLabel"));
    edLabelL = new QLineEdit(page);
    edLabelL->setObjectName(QStringLiteral("edLabelL"));
    edLabelR = new QLineEdit(page);
    edLabelR->setObjectName(QStringLiteral("edLabelR"));
    edBottom = new QLineEdit(page);
    edBottom->setObjectName(QStringLiteral("edBottom"));
    cbNumber = new QCheckBox(QStringLiteral("Numeration"), page);
    cbNumber->setObjectName(QStringLiteral("cbNumber"));
    auto* layout = new QFormLayout(page);
    layout->addRow(QStringLiteral("Left"), edLabelL);
    layout->addRow(QStringLiteral("Right"), edLabelR);
    layout->addRow(QStringLiteral("Bottom"), edBottom);
    layout->addRow(cbNumber);
    return page;
}

void TfrmPrintCover::createPanels()
{
    auto* splitter = new QSplitter(this);
    panL = new QWidget(splitter);
    panL->setObjectName(QStringLiteral("panL"));
    tbData = new QToolBar(panL);
    tbData->setObjectName(QStringLiteral("tbData"));
    tbResetData = toolButton(tbData, "tbResetData", QStringLiteral("Reset Data"));
    tbData->addSeparator();
    tbCover = toolButton(tbData, "tbCover", QStringLiteral("Cover"));
    tbList = toolButton(tbData, "tbList", QStringLiteral("List"));
    // A button group is exclusive by default: checking Cover unchecks List and the other way
    // round. Redraw can therefore look at tbCover alone. The group starts with nothing checked,
    // hence the setChecked below.
    auto* modes = new QButtonGroup(this);
    for (QToolButton* button : { tbCover, tbList }) {
        button->setCheckable(true);
        button->setAutoRaise(true);
        modes->addButton(button);
    }
    tbCover->setChecked(true);
    pgCover = new QTabWidget(panL);
    pgCover->setObjectName(QStringLiteral("pgCover"));
    pgCover->addTab(createLabelPage(), QStringLiteral("Label"));
    itemsFront = itemsPage(pgCover, "tsFront", "itemsFront", QStringLiteral("Front"));
    itemsBack = itemsPage(pgCover, "tsBack", "itemsBack", QStringLiteral("Back"));
    itemsList = itemsPage(pgCover, "tsList", "itemsList", QStringLiteral("List"));
    auto* left = new QVBoxLayout(panL);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(tbData);
    left->addWidget(pgCover);

    panPreview = new QWidget(splitter);
    panPreview->setObjectName(QStringLiteral("panPreview"));
    tbPreview = new QToolBar(panPreview);
    tbPreview->setObjectName(QStringLiteral("tbPreview"));
    tbPrint = toolButton(tbPreview, "tbPrint", QStringLiteral("Print"));
    cbZoom = new QComboBox(tbPreview);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->addItems({ QStringLiteral("25 %"), QStringLiteral("50 %"), QStringLiteral("100 %"), QStringLiteral("200 %"),
        QStringLiteral("Zoom to fit"), QStringLiteral("Zoom to height"), QStringLiteral("Zoom to width") });
    // Set before the signal is connected further down, so no drawing starts while the widgets are
    // still being built.
    cbZoom->setCurrentIndex(kZoomToFitIndex);
    tbPreview->addWidget(cbZoom);
    tbFont = toolButton(tbPreview, "tbFont", QStringLiteral("Font"));
    tbRefreshPreview = toolButton(tbPreview, "tbRefreshPreview", QStringLiteral("Refresh"));
    // Covers are often printed elsewhere: the page can also be kept as a PDF file.
    tbSavePDF = toolButton(tbPreview, "tbSavePDF", QStringLiteral("Save as PDF"));
    Preview = new TPrintPreview(panPreview);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->PaperType = TPaperType::pA4;
    Preview->Units = TPreviewUnits::mmLoMetric;
    auto* right = new QVBoxLayout(panPreview);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(tbPreview);
    right->addWidget(Preview);

    splitter->addWidget(panL);
    splitter->addWidget(panPreview);
    // Index 1 is the preview pane: it takes the extra width when the dialog grows. The start sizes
    // add up to 960, the width the constructor asks for.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 300, 660 });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    connect(tbResetData, &QToolButton::clicked, this, &TfrmPrintCover::tbResetDataClick);
    connect(tbCover, &QToolButton::clicked, this, &TfrmPrintCover::Redraw);
    connect(tbList, &QToolButton::clicked, this, &TfrmPrintCover::Redraw);
    connect(tbRefreshPreview, &QToolButton::clicked, this, &TfrmPrintCover::Redraw);
    connect(cbZoom, &QComboBox::currentIndexChanged, this, &TfrmPrintCover::cbZoomChange);
    connect(tbFont, &QToolButton::clicked, this, &TfrmPrintCover::tbFontClick);
    connect(tbPrint, &QToolButton::clicked, this, &TfrmPrintCover::tbPrintClick);
    connect(tbSavePDF, &QToolButton::clicked, this, &TfrmPrintCover::tbSavePDFClick);
}

// Folder may be null: the three lists are then still filled from the captions, and the label
// fields keep their earlier text.
int TfrmPrintCover::Execute(const TLibFolder* Folder, const QStringList& FileListCaptions)
{
    // Both members must be set before exec, because showEvent reads them through ResetData while
    // exec is running.
    m_folder = Folder;
    m_captions = FileListCaptions;
    const int result = exec();
    // The folder is needed only while the dialog is open. Clearing the pointer keeps this
    // long-lived dialog from holding on to a folder that may be deleted later.
    m_folder = nullptr;
    return result;
}

void TfrmPrintCover::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored. Filling the fields again there would throw away what the user has typed.
    if (Event->spontaneous())
        return;
    // The dialog is kept between uses; each use starts fitting the page.
    {
        const QSignalBlocker blocker(cbZoom); // one drawing below, with the new data
        cbZoom->setCurrentIndex(kZoomToFitIndex);
    }
    // With the signal blocked, cbZoomChange does not run, so the zoom has to be set by hand before
    // drawing.
    ApplyZoom();
    ResetData();
    Redraw();
}

// Replaces typed text with the values given to Execute. The numeration check box is left as the
// user set it, and nothing is drawn here: callers follow up with Redraw.
void TfrmPrintCover::ResetData()
{
    setLines(itemsFront, m_captions);
    setLines(itemsBack, m_captions);
    setLines(itemsList, m_captions);
    if (!m_folder || !m_folder->Node)
        return; // nothing selected: the other fields stay as they are
    edLabelL->setText(m_folder->Node->Text());
    edLabelR->setText(m_folder->Node->Text());
    // A date without time of day is written as the short date alone. A volume root has no
    // date of its own (0), which would print as 30 Dec 1899: only its size is written.
    const QString size = SizeText(m_session.SizeUnit, double(m_folder->Size));
    // The day is the whole part of the date and the time its fraction: 45000.75 is passed on as
    // 45000.
    edBottom->setText(m_folder->Date == 0 ? size : DateText(std::trunc(m_folder->Date)) + u' ' + size);
}

// Reads the widgets afresh for every drawing, so edits made since the last reset are included and
// no second copy can get out of step.
TCoverData TfrmPrintCover::CoverData() const
{
    TCoverData data;
    data.Front = SplitTextLines(itemsFront->toPlainText());
    data.Back = SplitTextLines(itemsBack->toPlainText());
    data.List = SplitTextLines(itemsList->toPlainText());
    data.LabelL = edLabelL->text();
    data.LabelR = edLabelR->text();
    data.Bottom = edBottom->text();
    data.Numbering = cbNumber->isChecked();
    return data;
}

void TfrmPrintCover::Redraw()
{
    tbCover->isChecked() ? DrawCover() : DrawList();
}

// The leading :: in the body picks the free function; without it the name would find this method,
// which takes no arguments. DrawList does the same.
void TfrmPrintCover::DrawCover()
{
    ::DrawCover(*Preview, CoverData());
}

void TfrmPrintCover::DrawList()
{
    ::DrawList(*Preview, CoverData());
}

void TfrmPrintCover::ApplyZoom()
{
    // Matches the first four entries of cbZoom by position, so index 2 gives 100. A change to the
    // order of the entries must be made here too, and in kZoomToFitIndex.
    static constexpr int fixed[] = { 25, 50, 100, 200 };
    const int index = cbZoom->currentIndex();
    // Indexes 0 to 3 are fixed percentages, 5 and 6 fit the height or width. Index 4 ends in the
    // last branch, and so does -1, which a combo box gives when nothing is selected.
    if (index >= 0 && index < 4)
        Preview->SetZoom(fixed[index]);
    else if (index == 5)
        Preview->SetZoomState(TZoomState::zsZoomToHeight);
    else if (index == 6)
        Preview->SetZoomState(TZoomState::zsZoomToWidth);
    else
        Preview->SetZoomState(TZoomState::zsZoomToFit);
}

// Draws as well, unlike the constructor, which calls ApplyZoom alone because there is no data to
// draw yet.
void TfrmPrintCover::cbZoomChange()
{
    ApplyZoom();
    Redraw();
}

void TfrmPrintCover::tbResetDataClick()
{
    ResetData();
    Redraw();
}

void TfrmPrintCover::loadFont()
{
    // With no usable font stored, the preview keeps its own. This also keeps sizes of zero or less
    // from setPointSize, which Qt does not accept.
    if (m_session.PrintFontName.isEmpty() || m_session.PrintFontSize <= 0)
        return;
    QFont font(m_session.PrintFontName);
    font.setPointSize(m_session.PrintFontSize);
    // The positions 0 to 3 mean bold, italic, underline and strikeout; storeFont writes them in
    // the same order.
    font.setBold(m_session.PrintFontStyle[0]);
    font.setItalic(m_session.PrintFontStyle[1]);
    font.setUnderline(m_session.PrintFontStyle[2]);
    font.setStrikeOut(m_session.PrintFontStyle[3]);
    Preview->SetFont(font, colorFromRef(m_session.PrintFontColor));
    // QFont has no charset, so the number is held aside and written back unchanged by storeFont.
    m_fontCharset = m_session.PrintFontCharset;
}

void TfrmPrintCover::storeFont()
{
    const QFont& font = Preview->Font();
    m_session.PrintFontName = font.family();
    // The session holds whole points: 10.5 is stored as 11. A font sized in pixels reports -1
    // here, which loadFont later skips.
    m_session.PrintFontSize = int(std::lround(font.pointSizeF()));
    m_session.PrintFontColor = colorToRef(Preview->FontColor());
    m_session.PrintFontCharset = m_fontCharset;
    m_session.PrintFontStyle = { font.bold(), font.italic(), font.underline(), font.strikeOut() };
}

// QDialog sends accepting, rejecting, Escape and the title bar's close button through done, so the
// zoom index and font are stored whichever way the dialog ends.
void TfrmPrintCover::done(int Result)
{
    m_session.PrintZoom = cbZoom->currentIndex();
    storeFont();
    QDialog::done(Result);
}

void TfrmPrintCover::applyFont(const TFontDialog& Dialog)
{
    Preview->SetFont(Dialog.Font(), Dialog.Color());
    Redraw();
}

void TfrmPrintCover::tbFontClick()
{
    TFontDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    dialog.SetFont(Preview->Font(), Preview->FontColor());
    // Apply draws with the chosen font while the font dialog stays open. Capturing the local
    // dialog by reference works because it is the sender: the connection ends when it is
    // destroyed. A cancel after Apply keeps the applied font, since nothing here puts the old one
    // back.
    connect(&dialog, &TFontDialog::Apply, this, [this, &dialog] { applyFont(dialog); });
    if (dialog.exec() == QDialog::Accepted)
        applyFont(dialog);
}

void TfrmPrintCover::tbPrintClick()
{
    const QPrinterInfo current = QPrinterInfo::defaultPrinter();
    // Checked before the printer object is made, so the user is pointed to the PDF way instead of
    // getting a failed print.
    if (current.isNull()) {
        ShowErrorText(tr("No printer is installed. The cover can be saved as PDF instead."));
        return;
    }
    QPrinter printer(current, QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // The range 1 to 1 prints the first page alone.
    if (!Preview->PrintPages(1, 1, printer))
        ShowErrorText(tr("The cover could not be printed on %1.").arg(current.printerName()));
}

void TfrmPrintCover::tbSavePDFClick()
{
    // A slash would be taken as a folder separator, so the label "AC/DC" proposes AC_DC.pdf in the
    // home folder. An empty label proposes cover.pdf.
    const QString proposed = QDir::home().filePath(
        (edLabelL->text().isEmpty() ? QStringLiteral("cover") : edLabelL->text()).replace(u'/', u'_') + ".pdf");
    const QString fileName
        = AskSaveFileName(tbSavePDF->text(), tr("PDF files (*.pdf)"), QStringLiteral("pdf"), proposed);
    // An empty name means the user cancelled, so nothing is written and no error is shown.
    if (fileName.isEmpty())
        return;
    if (!Preview->SaveAsPdf(fileName))
        ShowErrorText(tr("The cover could not be written to %1.").arg(fileName));
}
