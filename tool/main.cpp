// main.cpp: Verbatrix, the translators' tool: a window, or a merge of three files given by name
#include "frmMain.h"
#include "kx_unit_CommandLine.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Given file names, the merge runs without a window, so it also works without a display and
    // reports failures to the calling script instead of leaving a window open.
    if (argc >= 3) {
        QCoreApplication app(argc, argv);
        QString error;
        const int code = Verbatrix::RunCommandLine(app.arguments(), error);
        if (code != 0)
            std::fprintf(stderr, "Verbatrix: %s\n", qUtf8Printable(error));
        return code;
    }
    QApplication app(argc, argv);
    app.setApplicationDisplayName("ML Translation Tool");
    Verbatrix::TfrmMain frmMain;
    frmMain.show();
    return app.exec();
}
