#pragma once
// Points the settings store at a fresh temporary $XDG_CONFIG_HOME for one test and restores everything after.
#include <cstdlib>
#include <string>

#include "framework/settings_store.h"
#include "platform/rtl/format_settings.h"
#include "testing/temp_dir.h"

namespace vx::testing {

class SettingsSandbox {
public:
    SettingsSandbox() : formats_(FormatSettings()) {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) had_ = true, old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        InitCommonUnit();
    }
    ~SettingsSandbox() {
        DoneCommonUnit();
        if (had_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
        SetFormatSettings(formats_);
    }
    const TempDir& dir() const { return dir_; }
    std::string FileName() const { return dir_.file("Vendrix/settings.conf"); }

private:
    TempDir dir_;
    TFormatSettings formats_;
    bool had_ = false;
    std::string old_;
};

}  // namespace vx::testing
