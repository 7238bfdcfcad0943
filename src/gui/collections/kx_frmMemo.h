// kx_frmMemo.h: the dialog that edits an own item of the collections tree
#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TImageList;
class TLibColItem;

/// Caption, picture, URL and notes of a collection item. Made once with the main window and
/// refilled each time it is shown.
class TfrmMemo final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMemo(QWidget* Parent = nullptr);

    /// Empties the fields, selects no picture and offers one picture per image of Images.
    void ClearMemoDialog(const TImageList& Images);
    /// Fills the fields from Item; a picture number outside the offered ones selects none.
    void FillMemoDialog(const TLibColItem& Item);
    /// Notes are stored as plain text with CR LF line breaks; no picture stores -1.
    void StoreMemoDialog(TLibColItem& Item) const;

    QLineEdit* edCaption = nullptr;
    QComboBox* cbpic = nullptr;
    QLineEdit* ed_url = nullptr;
    QToolButton* tbStart = nullptr;
    QPlainTextEdit* memo = nullptr;

public slots:
    void tbStartClick();
};
