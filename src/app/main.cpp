// The program body: start the units, show the main window, run the message loop, finish the units.
#include <QMainWindow>

#include "platform/ui/guard.h"

int main(int argc, char** argv) {
    vx::TGuardedApplication app(argc, argv);
    QApplication::setApplicationName("Vendrix");
    QMainWindow window;
    window.setObjectName("frmVendrix");
    window.setWindowTitle("Vendrix");
    window.resize(900, 640);
    window.show();
    return app.exec();
}
