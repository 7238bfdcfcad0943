// kx_gui_HandlerView.h: the handler list in a check-box list view with the columns Handler, Description, File
// Extensions
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class THandler;
class THandlerList;

/// Edits a copy of a handler's extensions under Caption; true when the user confirmed.
using TExtensionEditor = std::function<bool(const QString& Caption, QStringList& Extensions)>;

/// One row per handler in list order: caption Title, check mark Active, then Description, the
/// extensions and String. Rows refer to the handlers, which must outlive them.
void LoadView(const THandlerList& List, QTreeWidget* View);
/// The handler a row refers to, or nullptr.
THandler* RowHandler(const QTreeWidgetItem* Row);
/// Lets the user edit the row's extensions; a confirmed edit replaces the handler's list and
/// the row's cell. Without an editor the extensions are asked for in an input box, separated
/// by blanks.
void EditExt(QTreeWidgetItem* Row, const TExtensionEditor& Editor = {});
QString GetInfoTip(const QTreeWidgetItem* Row);
/// Copies the row's check mark into the handler's Active flag.
void Check(QTreeWidgetItem* Row);
/// Extensions as the list stores them: upper case, with a leading dot; empty texts dropped.
QStringList NormalizedExtensions(const QStringList& Texts);
