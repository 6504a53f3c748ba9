// The program body: start the units, show the main window, run the message loop, finish the units.
#include <QMainWindow>

#include "framework/ui/framework_units.h"
#include "imaging/area_cursors.h"
#include "imaging/jpeg_image.h"
#include "metadata/tag_dictionary.h"
#include "metadata/ui/macro_param_editor_frame.h"
#include "metadata/xmp_packet.h"
#include "metadata/xmp_schema_catalogue.h"
#include "platform/ui/guard.h"

int main(int argc, char** argv) {
    vx::TGuardedApplication app(argc, argv);
    QApplication::setApplicationName("Vendrix");
    // The units start in the order of their layers and finish in reverse.
    vx::InitFrameworkUnits();
    vx::InitTagDictionary();
    vx::InitMacroParamEditorFrames();
    vx::InitXmpMapping();
    vx::InitXmpSchemaCatalogue();
    vx::InitPaintHandler();
    vx::InitJpegImage();  // after the built-in formats: JPEG files load through the JPEG picture class
    int rc;
    {
        QMainWindow window;
        window.setObjectName("frmVendrix");
        window.setWindowTitle("Vendrix");
        window.resize(900, 640);
        window.show();
        rc = app.exec();
    }  // the window and its working objects go before the units end
    vx::DoneJpegImage();
    vx::DoneXmpSchemaCatalogue();
    vx::DoneXmpMapping();
    vx::DoneMacroParamEditorFrames();
    vx::DoneTagDictionary();
    vx::DoneFrameworkUnits();
    return rc;
}
