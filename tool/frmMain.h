// frmMain.h: the window of the translation tool
#pragma once
#include <QWidget>

class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace Verbatrix {

class TfrmMain final : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* Parent = nullptr);

    // The file's lines replace the box's lines; a file that cannot be read is reported in a
    // message box and leaves the box as it was.
    bool LoadBox(QPlainTextEdit* Box, const QString& Path);
    // The box's lines are written to the file; a failure is reported in a message box.
    bool SaveBox(QPlainTextEdit* Box, const QString& Path);

private:
    void btnTranslateClick();
    void miLoadClick();
    void miSaveClick();
    void ShowPopup(QPlainTextEdit* Box, const QPoint& Pos);

    QPlainTextEdit* file1; // old original
    QPlainTextEdit* file2; // old translated
    QPlainTextEdit* file3; // new original
    QPlainTextEdit* file4; // new translated: the merge result
    QSplitter* splLeft;
    QSplitter* splRight;
    QPushButton* btnTranslate;
    QMenu* pmMemo; // shared by the four boxes
    QPlainTextEdit* m_popupBox = nullptr; // not owned: the box the menu was last opened on
};

} // namespace Verbatrix
