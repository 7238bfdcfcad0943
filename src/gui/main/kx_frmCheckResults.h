// kx_frmCheckResults.h: the findings of a check of volumes (verify, files only here) as a list
// of their own, so that a check shows what it found even with the messages pane closed
#pragma once
#include <QDialog>
#include <QModelIndex>
#include <vector>

class QPushButton;
class QStandardItemModel;
class QTreeView;
class TSession;

/// One finding. The folder path and name find the entry again when the user picks the row:
/// rows keep no pointer into the library, which may change while the window is open.
struct TCheckResultRow
{
    QString Kind; // the finding's word in the language in use
    QString Path; // as shown: the library path of the entry
    QString FolderPath; // the library path of its folder ("Title\a\"), to find its node
    QString Name; // its name in that folder
    qint64 Size = -1; // -1: unknown
    double Date = 0; // 0: unknown
};

class TfrmCheckResults final : public QDialog
{
    Q_OBJECT
public:
    enum TColumn { rcKind, rcPath, rcSize, rcDate, rcCount };

    TfrmCheckResults(TSession& Session, QWidget* Parent);

    /// Replaces the list by Rows (sorted by path) under Caption, and shows the window.
    void ShowRows(const QString& Caption, const std::vector<TCheckResultRow>& Rows);
    int RowCount() const;
    /// The row as the view shows it now (after the user's sorting).
    TCheckResultRow Row(int ViewRow) const;
    /// The list as text: a line of tab-separated columns per row, in the order shown.
    QString ListText() const;

    QTreeView* lvResults = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;

signals:
    /// The user picked a row (Enter or double click).
    void EntryPicked(const QString& FolderPath, const QString& Name);

private:
    void btnExportClick();
    void lvResultsActivated(const QModelIndex& Index);

    TSession& m_session; // not owned
    QStandardItemModel* m_model = nullptr; // owned by this window (QObject child)
    std::vector<TCheckResultRow> m_rows; // by model row; the model keeps the row number in kRowRole
};
