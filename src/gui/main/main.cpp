// main.cpp: the kavorex program body
#include "app/kx_unit_Session.h"
#include "gui/lang/kx_gui_MultiLang.h"
#include "gui/main/kx_frmMain.h"
#include "gui/platform/kx_gui_Ask.h"
#include "gui/scan/kx_gui_MediaOffer.h"
#include "platform/kx_unit_MediaWatch.h"
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool hasDisplay()
{
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" }) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before any display is needed, so package scripts and users on a console can ask.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("kavorex " KX_VERSION "\n", stdout);
        return 0;
    }
    // Without any display Qt aborts while making the application object; say so plainly instead.
    if (!hasDisplay()) {
        std::fprintf(stderr, "kavorex: no display found (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset)\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavorex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kavorex"));
    QApplication::setOrganizationName(QStringLiteral("Orvandel"));

    // Questions get real message boxes; tests install their own answers instead.
    InstallGuiAsk(nullptr);
    TSession session;
    TfrmMain window(session);
    if (window.InstanceRefused())
        return 0;
    window.MultiLang->StartLanguage();
    new TMediaOffer(
        TMediaWatch::ForDesktop(&window), [&session] { return session.OfferNewMedia && session.Stopped; },
        [&window](const TMedium& Medium) { window.AddMediumVolume(Medium.MountPoint); }, &window);
    window.show();
    window.OpenStartupLibrary(app.arguments().mid(1));
    return app.exec();
}
