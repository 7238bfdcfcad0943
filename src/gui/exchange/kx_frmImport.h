// kx_frmImport.h: the text import dialog: file, fields of each line in order, separator and qualifier
#pragma once
#include "exchange/kx_unit_Import.h"
#include "gui/exchange/kx_gui_ExchangeDialog.h"

class TfrmImport final : public TExchangeDialog
{
    Q_OBJECT
public:
    explicit TfrmImport(QWidget* Parent = nullptr);

    /// The options the controls describe.
    TImportOptions Options() const;

protected:
    void showEvent(QShowEvent* Event) override;
    QString browseFileName() override;
    void fieldChanged(int Row) override;

private:
    void checkRequiredFields();
};
