// kx_gui_ExchangeDialog.h: what the export and import dialogs share: file, fields, separator, qualifier, unit
#pragma once
#include <QDialog>
#include <QStringList>
#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;

/// A field beyond the fixed ones, such as a stored tag, with the caption people read.
struct TOfferedField
{
    QString Name;
    QString Caption;
};

/// A dialog with a file name, a checkable list of field names in line order with buttons to
/// move them, the separator, qualifier and size unit choices and OK/Cancel. Its values are
/// read from the key store below its form name each time it is shown, with the controls'
/// values as defaults, and written each time it closes.
class TExchangeDialog : public QDialog
{
    Q_OBJECT
public:
    /// FormName names the dialog and its settings key; ListName is the field list's name.
    TExchangeDialog(const QString& FormName, const QString& ListName, const QString& FileCaption,
        const QStringList& FieldNames, QWidget* Parent = nullptr);

    /// Appends, unchecked, those of Fields the list does not hold yet.
    void OfferFields(const std::vector<TOfferedField>& Fields);
    /// The field names in list order, and those checked, in list order.
    QStringList FieldOrder() const;
    QStringList CheckedFields() const;
    bool IsChecked(int Row) const;
    /// The separator and qualifier texts the line uses.
    QString Separator() const;
    QString Qualifier() const;
    QString FileName() const;

    void done(int Result) override;

    QLineEdit* edfile;
    QToolButton* btnBrowse;
    QTabWidget* pc;
    QListWidget* fieldList;
    QToolButton* btnUp;
    QToolButton* btnDown;
    QComboBox* cbSep;
    QComboBox* cbTxtQ;
    QComboBox* cbK;
    QDialogButtonBox* buttons;

protected:
    void showEvent(QShowEvent* Event) override;
    QString settingsKey() const;
    virtual void loadSettings();
    virtual void storeSettings();
    /// The file dialog of btnBrowse; an empty answer leaves edfile as it was.
    virtual QString browseFileName() = 0;
    virtual void fieldChanged(int Row);

private:
    void btnBrowseClick();
    void btnUpClick();
    void btnDownClick();
    void moveField(int Step);
    void loadFieldOrder(const QString& Key);
    void edfileChange();
};
