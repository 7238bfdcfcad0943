// kx_frmAbout.h: the about box: version, library format and credit lines
#pragma once
#include <QDialog>
#include <QLabel>

/// A credit line: opens the address in its hint when clicked, underlined in the link colour
/// while the mouse is over it.
class TCreditLabel final : public QLabel
{
    Q_OBJECT
public:
    TCreditLabel(const QString& Text, const QString& Address, QWidget* Parent);

protected:
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void setHot(bool Hot);
};

class TfrmAbout final : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* Parent = nullptr);

    QLabel* lblVer = nullptr;
    QLabel* lblDB = nullptr;
    QList<TCreditLabel*> Credits;

protected:
    void showEvent(QShowEvent* Event) override;
};
