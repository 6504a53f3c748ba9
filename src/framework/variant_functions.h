#pragma once
// Variant choice helpers and the message functions that show a variant's text.
#include "platform/rtl/variant.h"
#include "platform/ui/message_service.h"

namespace vx {

Variant Iif(bool condition, const Variant& ifTrue, const Variant& ifFalse);
// The value, or the default when the value is empty or null (an empty string is neither).
Variant Nvl(const Variant& value, const Variant& defaultValue);

// The message's text as it stands (callers translate first); the answer is discarded.
void ShowVariantMessage(const Variant& message, TMsgDlgButtons buttons, TMsgDlgType kind);
// The modal result of the button pressed (OK 1, Cancel 2, ... Yes 6, No 7).
int AskVariantMessage(const Variant& message, TMsgDlgButtons buttons, TMsgDlgType kind);

}  // namespace vx
