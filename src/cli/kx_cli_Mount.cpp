// kx_cli_Mount.cpp: the mount command: a library as a read-only folder for every program
#include "cli/kx_cli_Mount.h"
#include "app/kx_unit_Session.h"
#include "base/kx_unit_Error.h"
#include "cli/kx_cli_Commands.h"
#include "mount/kx_unit_MountSession.h"
#include "mount/kx_unit_MountTree.h"
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Tests set it to a device that does not exist, to see the command without FUSE.
const char* const kDeviceVariable = "KAVOREX_FUSE_DEVICE";

QString fuseDevice()
{
    const QString device = qEnvironmentVariable(kDeviceVariable);
    return device.isEmpty() ? QStringLiteral("/dev/fuse") : device;
}

} // namespace

void RunMount(TSession& Session, const TMountOptions& Options, const TInterruptWatch& Interrupt)
{
    static const QRegularExpression uri(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (uri.match(Options.Library).hasMatch())
        throw EKavorex(QStringLiteral("A shared catalogue cannot be mounted yet: %1").arg(Options.Library));
    CheckMountPoint(Options.MountPoint);
    CheckFuseDevice(fuseDevice());
    OpenCliLibrary(Session, Options.Library, Interrupt);
    const TMountTree tree(
        Session.VolumeTree, Options.Volumes, QFileInfo(Options.Library).lastModified().toSecsSinceEpoch());
    TMountSession mount(tree, Options.MountPoint);
    if (!Options.Foreground)
        mount.Detach();
    mount.Run();
}
