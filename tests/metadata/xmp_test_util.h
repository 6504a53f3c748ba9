#pragma once
// Shared scopes of the parameter-model and XMP tests: a time zone and a recording message service.
#include <cstdlib>
#include <ctime>
#include <string>

#include "framework/message_dialogs.h"

namespace vx::testing {

// Sets TZ for one scope (POSIX rules, no time-zone database needed) and restores it.
class TzScope {
public:
    explicit TzScope(const char* tz) {
        if (const char* old = std::getenv("TZ")) had_ = true, old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TzScope() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

class MessageScope {
public:
    MessageScope() : previous_(GetMessageService()) { SetMessageService(&recorder); }
    ~MessageScope() { SetMessageService(previous_); }
    TRecordingMessageService recorder;

private:
    IMessageService* previous_;
};

}  // namespace vx::testing
