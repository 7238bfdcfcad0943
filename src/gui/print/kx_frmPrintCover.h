// kx_frmPrintCover.h: the dialog that lays out and prints a jewel-case cover for a volume
#pragma once
#include "gui/print/kx_gui_CoverLayout.h"
#include <QDialog>
#include <QStringList>

class TSession;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class TFontDialog;
class TLibFolder;
class TPrintPreview;

class TfrmPrintCover final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrintCover(TSession& Session, QWidget* Parent = nullptr);

    /// Shows the dialog modally. Folder is the folder selected in the volume tree (none when
    /// nothing is selected: only the lists are filled); FileListCaptions are the captions of
    /// the file list in their shown order. Not owned; used only while the dialog is open.
    int Execute(const TLibFolder* Folder, const QStringList& FileListCaptions);

    void ResetData();
    void Redraw();
    void DrawCover();
    void DrawList();
    void ApplyZoom();
    TCoverData CoverData() const;
    void done(int Result) override; // stores the zoom and the font

    // Controls, named as the language files address them.
    QWidget* panL;
    QToolBar* tbData;
    QToolButton* tbResetData;
    QToolButton* tbCover;
    QToolButton* tbList;
    QTabWidget* pgCover;
    QLineEdit* edLabelL;
    QLineEdit* edLabelR;
    QLineEdit* edBottom;
    QCheckBox* cbNumber;
    QPlainTextEdit* itemsFront;
    QPlainTextEdit* itemsBack;
    QPlainTextEdit* itemsList;
    QWidget* panPreview;
    QToolBar* tbPreview;
    QToolButton* tbPrint;
    QComboBox* cbZoom;
    QToolButton* tbFont;
    QToolButton* tbRefreshPreview;
    QToolButton* tbSavePDF;
    TPrintPreview* Preview;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TSession& m_session; // not owned: the main window's
    QWidget* createLabelPage();
    void createPanels();
    void loadFont();
    void storeFont();
    void applyFont(const TFontDialog& Dialog);

    void tbResetDataClick();
    void cbZoomChange();
    void tbFontClick();
    void tbPrintClick();
    void tbSavePDFClick();

    const TLibFolder* m_folder = nullptr; // not owned; set for the time Execute runs
    QStringList m_captions;
    int m_fontCharset = 1; // kept for the settings; fonts here have no character set of their own
};
