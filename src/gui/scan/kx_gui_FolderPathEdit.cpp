// kx_gui_FolderPathEdit.cpp: a typed or pasted folder path, completed from the file system, that
// a folder tree beside it follows
#include "gui/scan/kx_gui_FolderPathEdit.h"
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

void AttachFolderPathEdit(QLineEdit* Edit, std::function<void(const QString& Folder)> Follow)
{
    auto* folders = new QFileSystemModel(Edit);
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders->setRootPath(QStringLiteral("/"));
    auto* completer = new QCompleter(folders, Edit);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive); // as Linux file names are
    Edit->setCompleter(completer);
    Edit->setClearButtonEnabled(true);
    const auto follow = [Follow = std::move(Follow)](const QString& Text) {
        const QFileInfo typed(Text);
        if (!Text.isEmpty() && typed.isAbsolute() && typed.isDir())
            Follow(QDir::cleanPath(typed.absoluteFilePath()));
    };
    // textEdited, not textChanged: what the tree itself put into the edit needs no following.
    QObject::connect(Edit, &QLineEdit::textEdited, Edit, follow);
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), Edit, follow);
}
