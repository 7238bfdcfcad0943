// kx_gui_NodeDrag.cpp: the private drag format of the trees and the file list
#include "gui/main/kx_gui_NodeDrag.h"
#include <QCoreApplication>
#include <QMimeData>

namespace {

// Writes a view's name behind a line with the process id, and reads it back only where that line
// matches. The newline ends the id: without it, process 12 would accept the data of process 123.
QByteArray processTag()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n';
}

} // namespace

QMimeData* MakeNodeDrag(const QString& Source)
{
    auto* data = new QMimeData;
    data->setData(kNodeDragMime, processTag() + Source.toUtf8());
    return data;
}

QString NodeDragSource(const QMimeData* Data)
{
    if (!Data || !Data->hasFormat(kNodeDragMime))
        return QString();
    const QByteArray bytes = Data->data(kNodeDragMime);
    const QByteArray tag = processTag();
    return bytes.startsWith(tag) ? QString::fromUtf8(bytes.mid(tag.size())) : QString();
}
