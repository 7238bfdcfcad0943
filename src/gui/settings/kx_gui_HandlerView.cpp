// kx_gui_HandlerView.cpp: the glue between the handler list and its list views
#include "gui/settings/kx_gui_HandlerView.h"
#include "handlers/kx_unit_HandlerClasses.h"
#include "platform/kx_unit_Ask.h"
#include <QTreeWidget>

namespace {

// Shows handlers as checkable rows and carries the user's changes back into them. LoadView stores
// a plain pointer to the handler in each row, and the other row functions reach it through
// RowHandler, doing nothing or returning an empty text when there is none. Check and EditExt write
// straight into the handler, so a changed handler list needs LoadView again before its rows are
// used.
enum TColumn { colTitle = 0, colDescription = 1, colExtensions = 2, colString = 3 };
constexpr int kHandlerRole = Qt::UserRole;

bool askExtensions(const QString& Caption, QStringList& Extensions)
{
    QString text = Extensions.join(u' ');
    if (!Asker().Input(Caption, QStringLiteral("Extensions:"), text))
        return false;
    // Skipping empty parts lets several blanks separate two extensions; an empty input gives an
    // empty list.
    Extensions = text.split(u' ', Qt::SkipEmptyParts);
    return true;
}

} // namespace

void LoadView(const THandlerList& List, QTreeWidget* View)
{
    View->clear();
    View->setColumnCount(3); // String is a fourth cell without a column
    for (int i = 0; i < List.Count(); ++i) {
        THandler* handler = List.Handlers(i);
        auto* row = new QTreeWidgetItem(View);
        row->setText(colTitle, handler->Title);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(colTitle, handler->Active ? Qt::Checked : Qt::Unchecked);
        row->setText(colDescription, handler->Description);
        row->setText(colExtensions, handler->ExtensionText());
        row->setText(colString, handler->String);
        // Kept in the title cell under a role of its own, apart from the shown text; RowHandler
        // must read the same column and role and cast back from void*.
        row->setData(colTitle, kHandlerRole, QVariant::fromValue(static_cast<void*>(handler)));
    }
}

THandler* RowHandler(const QTreeWidgetItem* Row)
{
    return Row ? static_cast<THandler*>(Row->data(colTitle, kHandlerRole).value<void*>()) : nullptr;
}

void EditExt(QTreeWidgetItem* Row, const TExtensionEditor& Editor)
{
    THandler* handler = RowHandler(Row);
    if (!handler)
        return;
    QStringList extensions = handler->Extensions.ToStringList();
    // Either way of asking works on the copy, so a cancelled edit leaves handler and row
    // untouched.
    if (!(Editor ? Editor(handler->Description, extensions) : askExtensions(handler->Description, extensions)))
        return;
    handler->Extensions.Assign(NormalizedExtensions(extensions));
    // Read back from the handler, so the cell shows the normalized form and not what was typed.
    Row->setText(colExtensions, handler->ExtensionText());
}

QString GetInfoTip(const QTreeWidgetItem* Row)
{
    const THandler* handler = RowHandler(Row);
    return handler ? handler->Help : QString();
}

// A click alone changes only the row; the handler follows when this is called.
void Check(QTreeWidgetItem* Row)
{
    if (THandler* handler = RowHandler(Row))
        handler->Active = Row->checkState(colTitle) == Qt::Checked;
}

QStringList NormalizedExtensions(const QStringList& Texts)
{
    QStringList result;
    for (const QString& text : Texts) {
        const QString upper = text.trimmed().toUpper();
        // "mp3" becomes ".MP3", and " .tar.gz " becomes ".TAR.GZ" without a second dot. Order and
        // duplicates stay as given.
        if (!upper.isEmpty())
            result << (upper.startsWith(u'.') ? upper : u'.' + upper);
    }
    return result;
}
