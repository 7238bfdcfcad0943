// kx_frmPickList.h: the pick list of the properties dialog's Tags page
#pragma once
#include <QDialog>

class QListWidget;

class TfrmPickList final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPickList(QWidget* Parent = nullptr);
    /// Shows Captions unchecked, modally; returns the checked ones in list order, or nothing
    /// when cancelled.
    QStringList Pick(const QStringList& Captions);

    QListWidget* clbKeys = nullptr;
};
