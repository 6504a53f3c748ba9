/*
 * Routes message dialogs to a replaceable service, held as a bare atomic pointer that is not owned
 * here, so the service must outlive the calls made through it.
 */
#include "framework/message_dialogs.h"

#include <atomic>
#include <cstdio>

namespace vx {

namespace {
std::atomic<IMessageService*> installed{nullptr};
}

void SetMessageService(IMessageService* service) { installed.store(service); }
IMessageService* GetMessageService() { return installed.load(); }

int MessageDlgPosHelp(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext, int x,
                      int y, const std::string& helpFile) {
    TMessageRequest request{text, kind, buttons, helpContext, x, y, helpFile};
    // One load serves both the test and the call, so a concurrent SetMessageService(nullptr)
    // cannot slip in between.
    if (IMessageService* service = installed.load()) return service->ShowMessageDialog(request);
    std::fprintf(stderr, "%s\n", text.c_str());
    return CloseButtonResult(buttons);
}

int MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext) {
    return MessageDlgPosHelp(text, kind, buttons, helpContext, -1, -1, "");
}

}  // namespace vx
