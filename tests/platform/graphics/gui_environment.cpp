#include "testing/gui_environment.h"

namespace {

::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new vx::testing::GuiEnvironment("test_graphics"));

}  // namespace
