#include <gtest/gtest.h>

#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "framework/translation.h"
#include "framework/ui/framework_units.h"
#include "platform/rtl/format_settings.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

// The program's start-up: the desktop's formats are in place before the "XRV" values adjust them, and
// the picture formats are registered before the extension list is built from them.
TEST(FrameworkUnits, StartWithTheDesktopFormatsAndTheRegisteredPictureFormats) {
    testing::EnsureQApplication();
    testing::SettingsSandbox sandbox;
    SetLocaleFolder(sandbox.dir().file("locale"));
    WriteRegistryValue("", "XRVDateSeparator", Variant(std::string("#")));  // under Tavrel\TVQ
    TFormatSettings stale;
    stale.ShortDateFormat = "stale";
    stale.LongDateFormat = "stale";
    stale.DecimalSeparator = '!';
    SetFormatSettings(stale);

    InitFrameworkUnits();
    const TFormatSettings desktop = FormatSettingsFromSystemLocale();
    EXPECT_EQ(FormatSettings().ShortDateFormat, desktop.ShortDateFormat);  // no "XRVShortDateFormat" stored
    EXPECT_EQ(FormatSettings().LongDateFormat, desktop.LongDateFormat);
    EXPECT_EQ(FormatSettings().DecimalSeparator, desktop.DecimalSeparator);
    EXPECT_EQ(FormatSettings().DateSeparator, '#');
    EXPECT_GE(GraphicExtensions().IndexOf(".JPG"), 0);
    EXPECT_GE(GraphicExtensions().IndexOf(".PNG"), 0);
    DoneFrameworkUnits();
    EXPECT_FALSE(PublicInitialized());
}

}  // namespace
}  // namespace vx
