#include "framework/ui/framework_units.h"

#include "framework/message_dialogs.h"
#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "framework/ui/alpha_show.h"
#include "platform/codecs/format_table.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/qt_message_service.h"

namespace vx {

namespace {
TQtMessageService qtMessages;
}

void InitFrameworkUnits() {
    SetMessageService(&qtMessages);
    // The desktop's date and number formats first: the common unit's "XRV" values adjust them, and
    // without those values the formats must be the desktop's, not the built-in English ones.
    SetFormatSettings(FormatSettingsFromSystemLocale());
    InitCommonUnit();
    InitAlphaShowUnit();
    RegisterBuiltinGraphicFormats();
    InitPublic();
}

void DoneFrameworkUnits() {
    DonePublic();
    DoneCommonUnit();
    SetMessageService(nullptr);
}

}  // namespace vx
