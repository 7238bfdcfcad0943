// kx_frmExport.h: the text export dialog: file, fields in order, separator, qualifier, unit, levels and options
#pragma once
#include "exchange/kx_unit_Export.h"
#include "gui/exchange/kx_gui_ExchangeDialog.h"

class TSession;
class QCheckBox;
class QSpinBox;

class TfrmExport final : public TExchangeDialog
{
    Q_OBJECT
public:
    explicit TfrmExport(TSession& Session, QWidget* Parent = nullptr);

    /// Sets the kind and its caption, then shows the dialog modally.
    int Execute(TExportKind Kind);
    TExportKind Kind() const { return m_kind; }
    void SetKind(TExportKind Kind);
    /// The options the controls describe.
    TExportOptions Options() const;

    QCheckBox* cbLev;
    QSpinBox* seLev;
    QCheckBox* cbArch;
    QCheckBox* cbFolders;
    QCheckBox* cbOnlyFld;
    QCheckBox* cbFldProp;
    QCheckBox* cbIndent;
    QCheckBox* cbSpreadsheet; // the preset for spreadsheets and scripts

protected:
    void showEvent(QShowEvent* Event) override;
    void loadSettings() override;
    void storeSettings() override;
    QString browseFileName() override;

private:
    TSession& m_session; // not owned: the main window's
    void cbFoldersClick();

    TExportKind m_kind = TExportKind::Library;
};
