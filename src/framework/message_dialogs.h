#pragma once
// Every message dialog of the program goes through the installed message service (the Qt message box in the
// program, a recorder in tests). Without a service the text goes to standard error and the dialog answers as
// its close button would.
#include <string>

#include "platform/ui/message_service.h"

namespace vx {

void SetMessageService(IMessageService* service);
IMessageService* GetMessageService();

// x and y of 0 or more place the dialog; both negative centre it on the active window's monitor.
int MessageDlgPosHelp(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext, int x,
                      int y, const std::string& helpFile);
int MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext = 0);

}  // namespace vx
