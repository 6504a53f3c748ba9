/*
 * Chooses between variants under the common lock and passes a variant's text to a message dialog.
 */
#include "framework/variant_functions.h"

#include <mutex>

#include "framework/common_lock.h"
#include "framework/message_dialogs.h"

namespace vx {

// Both alternatives are evaluated before the call, so side effects of the one not chosen happen
// too.
Variant Iif(bool condition, const Variant& ifTrue, const Variant& ifFalse) {
    std::lock_guard guard(CommonLock());
    return condition ? ifTrue : ifFalse;
}

Variant Nvl(const Variant& value, const Variant& defaultValue) {
    std::lock_guard guard(CommonLock());
    return value.IsEmptyOrNull() ? defaultValue : value;
}

void ShowVariantMessage(const Variant& message, TMsgDlgButtons buttons, TMsgDlgType kind) {
    MessageDlg(VarToStr(message), kind, buttons, 0);
}

int AskVariantMessage(const Variant& message, TMsgDlgButtons buttons, TMsgDlgType kind) {
    return MessageDlg(VarToStr(message), kind, buttons, 0);
}

}  // namespace vx
