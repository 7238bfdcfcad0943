// main.cpp: the kavorex program body
#include <QApplication>
#include <QMainWindow>

// Shows an empty 900 by 600 window and runs the event loop until the application quits.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMain"));
    window.setWindowTitle(QStringLiteral("Kavorex"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
