// kx_gui_FolderPathEdit.h: a typed or pasted folder path, completed from the file system, that
// a folder tree beside it follows
#pragma once
#include <functional>

class QLineEdit;
class QString;

/// Gives Edit a completion of folder names from the file system, and calls Follow with each
/// existing folder (an absolute path) the user types, pastes or completes, so a folder tree
/// can show it. A text put into the edit by the program is not followed.
void AttachFolderPathEdit(QLineEdit* Edit, std::function<void(const QString& Folder)> Follow);
