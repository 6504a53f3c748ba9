#include "framework/ui/ui_services.h"

#include "platform/ui/qt_message_service.h"

namespace vx {

namespace {
TQtUIServices qtServices;
IUIServices* installed = nullptr;
}  // namespace

int TQtUIServices::ExecModal(QDialog& dialog) {
    // The modality must be set before the first show: exec() on a dialog that is already visible leaves
    // it modeless, and the main window would stay usable behind the question.
    if (dialog.windowModality() == Qt::NonModal) dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ForceForegroundWindow(&dialog);
    return dialog.exec();
}

int TScriptedUIServices::ExecModal(QDialog& dialog) {
    ++Calls;
    if (Steps.empty()) return QDialog::Rejected;
    Step step = std::move(Steps.front());
    Steps.pop_front();
    return step(dialog);
}

IUIServices& UIServices() {
    return installed ? *installed : qtServices;
}
void SetUIServices(IUIServices* services) {
    installed = services;
}

}  // namespace vx
