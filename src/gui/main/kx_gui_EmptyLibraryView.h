// kx_gui_EmptyLibraryView.h: what the file list shows while the library holds no volume: the
// two ways to begin and the recent libraries
#pragma once
#include <QWidget>

class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;

/// Lies over the file list while the library is empty. Its controls are named, so the
/// language files caption them; the recent libraries are buttons for the window's own recent
/// items and run them.
class TEmptyLibraryView final : public QWidget
{
    Q_OBJECT
public:
    explicit TEmptyLibraryView(QWidget* Parent = nullptr);

    /// Shows a button per item (newest first); none hides the recent part.
    void SetRecentItems(const QList<QAction*>& Items);
    /// Keeps the view over Covered, at its size.
    void Cover(QWidget* Covered);

    QLabel* lblEmpty = nullptr;
    QPushButton* btnEmptyAdd = nullptr;
    QPushButton* btnEmptyOpen = nullptr;
    QLabel* lblEmptyRecent = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QVBoxLayout* m_recent = nullptr; // the recent buttons, remade at each SetRecentItems
};
