// The program body: start the units, show the main window, run the message loop, finish the units.
#include <QTimer>

#include "app/macro_param_editor_handler.h"
#include "app/main_window.h"
#include "app/open_picture_dialog.h"
#include "catalog/catalog.h"
#include "framework/ui/framework_units.h"
#include "framework/ui/shared_dialogs.h"
#include "imaging/area_cursors.h"
#include "imaging/busy_cursor.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"
#include "imaging/image_library_unit.h"
#include "imaging/jpeg_image.h"
#include "imaging/raw_graphic.h"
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
    vx::SetBusyCursorHandler([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    vx::InitEffectProcessor();
    vx::InitRawConverter();  // before the format registration: the RAW rows need the converter
    vx::InitImageLibrary();
    vx::InitZqDataModule();
    vx::InitCatalogUnit();
    vx::SetSaveReadOnlyQuestion([](const std::string& key, const std::string& question) {
        return vx::AskOnce(key, question, {vx::mbYes, vx::mbNo}, 0);
    });
    vx::InitMacroParamEditorHandler();
    vx::InitPreviewSize();
    int rc;
    {
        vx::TLibraryPictureSteps steps;
        vx::TForm1 window(steps);
        window.showMaximized();
        QStringList args = QApplication::arguments();
        args.removeFirst();
        QTimer::singleShot(0, &window, [&] { window.FormShow(args); });
        rc = app.exec();
    }  // the window and its working objects go before the units end
    vx::DoneMacroParamEditorHandler();
    vx::SetSaveReadOnlyQuestion(nullptr);
    vx::DoneCatalogUnit();
    vx::DoneZqDataModule();
    vx::DoneImageLibrary();
    vx::DoneRawConverter();
    vx::DoneEffectProcessor();
    vx::SetBusyCursorHandler(nullptr);
    vx::DoneJpegImage();
    vx::DoneXmpSchemaCatalogue();
    vx::DoneXmpMapping();
    vx::DoneMacroParamEditorFrames();
    vx::DoneTagDictionary();
    vx::DoneFrameworkUnits();
    return rc;
}
