// kx_frmCheckResults.cpp: the list of a check's findings: sortable, exportable, each row leads
// to its entry in the main window
#include "gui/main/kx_frmCheckResults.h"
#include "app/kx_unit_Session.h"
#include "lang/kx_unit_Texts.h"
#include "platform/kx_unit_Ask.h"
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>

namespace {

// The value a column sorts by (sizes and dates as numbers, not as their texts), and the row's
// place in the window's own list.
constexpr int kSortRole = Qt::UserRole + 1;
constexpr int kRowRole = Qt::UserRole + 2;

// Text is what the cell shows, SortKey what sorting compares. Items are read-only so that a double
// click activates the row instead of opening an editor in it.
QStandardItem* cell(const QString& Text, const QVariant& SortKey)
{
    auto* item = new QStandardItem(Text);
    item->setData(SortKey, kSortRole);
    item->setEditable(false);
    return item;
}

} // namespace

TfrmCheckResults::TfrmCheckResults(TSession& Session, QWidget* Parent)
    : QDialog(Parent)
    , m_session(Session)
{
    setObjectName(QStringLiteral("frmCheckResults"));
    setWindowTitle(QStringLiteral("Check Results"));
    resize(720, 400);
    m_model = new QStandardItemModel(0, rcCount, this);
    m_model->setHorizontalHeaderLabels(
        { QStringLiteral("Kind"), QStringLiteral("Path"), QStringLiteral("Size"), QStringLiteral("Date") });
    // Without this the model would compare the shown texts, and "10" would come before "9".
    m_model->setSortRole(kSortRole);
    lvResults = new QTreeView(this);
    lvResults->setObjectName(QStringLiteral("lvResults"));
    lvResults->setModel(m_model);
    lvResults->setRootIsDecorated(false);
    lvResults->setUniformRowHeights(true);
    lvResults->setSortingEnabled(true);
    lvResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The path takes the spare width; the last section's own stretching is turned off below so
    // that the date column does not compete for it.
    lvResults->header()->setSectionResizeMode(rcPath, QHeaderView::Stretch);
    lvResults->header()->setStretchLastSection(false);
    btnExport = new QPushButton(QStringLiteral("&Export.."), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QDialogButtonBox(this);
    // The roles only arrange the buttons: the box's own signals stay unconnected, and each
    // button's clicked signal does the work.
    buttons->addButton(btnExport, QDialogButtonBox::ActionRole);
    buttons->addButton(btnClose, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvResults);
    layout->addWidget(buttons);
    connect(btnExport, &QPushButton::clicked, this, &TfrmCheckResults::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(lvResults, &QTreeView::activated, this, &TfrmCheckResults::lvResultsActivated);
}

// Replaces any earlier list and brings the window to the front without blocking the caller. m_rows
// stays in the order given; only the model's rows are sorted.
void TfrmCheckResults::ShowRows(const QString& Caption, const std::vector<TCheckResultRow>& Rows)
{
    setWindowTitle(Caption);
    m_rows = Rows;
    lvResults->setSortingEnabled(false);
    m_model->removeRows(0, m_model->rowCount());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const TCheckResultRow& r = m_rows[i];
        // A negative size shows as an empty cell but keeps its number as sort key, so -1 sorts
        // before a real size of 0. Date 0 shows as empty too.
        QList<QStandardItem*> cells {
            cell(r.Kind, r.Kind),
            cell(r.Path, r.Path),
            cell(r.Size < 0 ? QString() : SizeText(m_session.SizeUnit, double(r.Size)), r.Size),
            cell(r.Date == 0 ? QString() : DateText(r.Date), r.Date),
        };
        // Sorting moves whole rows, so the first cell carries the place in m_rows. With paths B, A
        // given, the sorted view has A in row 0, holding 1, and Row(0) returns m_rows[1].
        cells.front()->setData(qulonglong(i), kRowRole);
        m_model->appendRow(cells);
    }
    lvResults->setSortingEnabled(true);
    // Enabling sorting has just sorted by whatever column the header last marked; this makes each
    // new list start by path.
    lvResults->sortByColumn(rcPath, Qt::AscendingOrder);
    for (int c : { rcKind, rcSize, rcDate })
        lvResults->resizeColumnToContents(c);
    // Done after sorting, so the selection starts on the top row as shown.
    if (m_model->rowCount() > 0)
        lvResults->setCurrentIndex(m_model->index(0, 0));
    show();
    raise();
    activateWindow();
}

int TfrmCheckResults::RowCount() const
{
    return m_model->rowCount();
}

// ViewRow counts in the present sort order. The place is read from column 0, the one column that
// holds it.
TCheckResultRow TfrmCheckResults::Row(int ViewRow) const
{
    const size_t i = m_model->index(ViewRow, 0).data(kRowRole).toULongLong();
    return i < m_rows.size() ? m_rows[i] : TCheckResultRow {};
}

// One line per row in the present sort order, without column titles. An empty size still leaves
// its tab, so columns stay aligned.
QString TfrmCheckResults::ListText() const
{
    QString text;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < rcCount; ++c)
            cells << m_model->index(row, c).data().toString();
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

void TfrmCheckResults::btnExportClick()
{
    const QString name
        = AskSaveFileName(windowTitle(), QStringLiteral("Text Files (*.txt);;All Files (*)"), QStringLiteral("txt"));
    if (name.isEmpty())
        return;
    // QSaveFile replaces the target only on commit, so a failed export leaves an existing file as
    // it was. An empty list writes 0 bytes, which is no error.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(ListText().toUtf8()) < 0 || !file.commit())
        ShowErrorText(FormatText(GetText(QStringLiteral("msgsExportFailed")), { name }));
}

// Any column will do, since only the row counts. The signal carries the folder and name kept in
// m_rows, not the path text shown.
void TfrmCheckResults::lvResultsActivated(const QModelIndex& Index)
{
    const TCheckResultRow row = Row(Index.row());
    emit EntryPicked(row.FolderPath, row.Name);
}
