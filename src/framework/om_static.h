#pragma once
// The object-model unit's static classes: triggers and debug lines. Nothing in the program fires triggers
// or adds debug lines; they exist for the classes that may.
#include <cstdint>

#include "framework/om.h"
#include "platform/persist/method.h"

namespace vx {

class TTrigger : public TOMObject {
public:
    VX_CLASS_INFO()
    TNotifyEvent OnTrigger;
    bool Fired = false;
    void* Param = nullptr;
    bool Enabled = false;
    // When enabled: Fired, then OnTrigger with the trigger as sender.
    void Fire();
};

class TTriggers : public TOMClass {
public:
    VX_CLASS_INFO()
    TTriggers() : TOMClass(TTrigger::StaticClass(), "Triggers", 0, nullptr) {}
    TTrigger* GetItem(int index) const override { return static_cast<TTrigger*>(TOMClass::GetItem(index)); }
    void FireAll(void* param);
};

class TDebugLine : public TOMObject {
public:
    VX_CLASS_INFO()
    uint32_t Tick = 0;
    int Nesting = 0;
    std::string UnitName, ClssName, MethdName, Comment;
    bool IsError = false;
    // Nesting, unit, class, method and comment joined by ".".
    std::string GetName() const override;
    void AssignFrom(const TPersistent* source) override;
};

class TDebugLines : public TOMClass {
public:
    VX_CLASS_INFO()
    explicit TDebugLines(std::string name) : TOMClass(TDebugLine::StaticClass(), std::move(name), 0, nullptr) {}
};
using TDebugStack = TDebugLines;

TTriggers& Triggers();
TDebugLines& DebugStack();  // "Debug stack"
TDebugLines& DebugInfo();   // "Debug Info"

}  // namespace vx
