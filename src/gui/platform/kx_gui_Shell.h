// kx_gui_Shell.h: the desktop's shell service (icon theme, default programs)
#pragma once
#include "platform/kx_unit_Shell.h"
#include <QHash>
#include <QIcon>
#include <vector>

class TGuiShellService final : public TShellService
{
public:
    TIconHandle FileTypeIcon(const QString& FileName) override;
    TIconHandle ShellIcon(int Index) override;
    TIconHandle IconFromFile(const QString& FileName, int Index) override;
    bool Open(const QUrl& Url) override;
    // The picture of a handle this service gave; a null icon for any other number.
    QIcon Icon(TIconHandle Handle) const;

private:
    TIconHandle Keep(const QIcon& Icon);
    std::vector<QIcon> m_icons; // handle h is m_icons[h - 1]; never shrinks
    QHash<QString, TIconHandle> m_typeIcons; // one handle per MIME type, so repeats add nothing
    TIconHandle m_genericIcon = NoIcon;
};

// Makes the desktop service the one in use (the main window calls it once).
void InstallGuiShell();
// The picture of a handle from the installed service; null when the desktop service is not installed.
QIcon ShellIconPicture(TIconHandle Handle);
