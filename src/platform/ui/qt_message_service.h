#pragma once
// The message dialog as a QMessageBox: plain text, shown on the monitor of the active window and in front.
#include "platform/ui/message_service.h"

class QScreen;
class QWidget;

namespace vx {

class TQtMessageService : public IMessageService {
public:
    int ShowMessageDialog(const TMessageRequest& request) override;
};

// Restores a minimised window, raises and activates it; true when it is the active window afterwards.
bool ForceForegroundWindow(QWidget* window);
// Moves a top-level window onto the screen, scaling its position relative to the screen it lies on now.
void MoveFormToMonitor(QWidget* form, QScreen* target);
// The screen of the active window, else the primary screen.
QScreen* ActiveScreen();

}  // namespace vx
