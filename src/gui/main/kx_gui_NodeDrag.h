// kx_gui_NodeDrag.h: the private drag format of the trees and the file list
#pragma once
#include <QString>

class QMimeData;

/// What a drag of the volume tree, the collections tree or the file list carries: only the
/// name of the view it came from; the dragged nodes and entries are that view's selection,
/// read when the drop happens. The process id keeps drags of another running instance out.
inline const QString kNodeDragMime = QStringLiteral("application/x-kavorex-nodes");

QMimeData* MakeNodeDrag(const QString& Source);
/// The source view's name, or empty for data of another kind or another process.
QString NodeDragSource(const QMimeData* Data);
