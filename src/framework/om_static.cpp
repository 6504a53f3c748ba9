/*
 * Registers the trigger and debug-line classes and hands out one shared list of triggers and two
 * of debug lines. Each list is created on the first call of its accessor, and later calls return
 * that same object. Firing the trigger list passes one parameter to its items and runs their
 * handlers in list order; debug lines just carry data that can be copied or shown as one text.
 */
#include "framework/om_static.h"

namespace vx {

const TClassInfo& TTrigger::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TTrigger>("TTrigger", &TOMObject::StaticClass()).Register();
    return info;
}

void TTrigger::Fire() {
    if (!Enabled) return;
    // Set before the handler runs, so the handler already sees Fired as true. Nothing here sets it
    // back to false.
    Fired = true;
    if (OnTrigger) OnTrigger(this);
}

const TClassInfo& TTriggers::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TTriggers>("TTriggers", &TOMClass::StaticClass()).Register();
    return info;
}

void TTriggers::FireAll(void* param) {
    // Param is stored even on a disabled trigger, which then does not fire. Count is read again on
    // each pass, so a trigger that a handler appends is fired in the same run.
    for (int i = 0; i < Count(); ++i) {
        GetItem(i)->Param = param;
        GetItem(i)->Fire();
    }
}

const TClassInfo& TDebugLine::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TDebugLine>("TDebugLine", &TOMObject::StaticClass())
            .Int<uint32_t>(
                "Tick", [](const TDebugLine& d) { return d.Tick; }, [](TDebugLine& d, uint32_t v) { d.Tick = v; })
            .Int(
                "Nesting", [](const TDebugLine& d) { return d.Nesting; }, [](TDebugLine& d, int v) { d.Nesting = v; })
            .Str(
                "UnitName", [](const TDebugLine& d) { return d.UnitName; },
                [](TDebugLine& d, const std::string& v) { d.UnitName = v; })
            .Str(
                "ClssName", [](const TDebugLine& d) { return d.ClssName; },
                [](TDebugLine& d, const std::string& v) { d.ClssName = v; })
            .Str(
                "MethdName", [](const TDebugLine& d) { return d.MethdName; },
                [](TDebugLine& d, const std::string& v) { d.MethdName = v; })
            .Str(
                "Comment", [](const TDebugLine& d) { return d.Comment; },
                [](TDebugLine& d, const std::string& v) { d.Comment = v; })
            .Bool(
                "IsError", [](const TDebugLine& d) { return d.IsError; }, [](TDebugLine& d, bool v) { d.IsError = v; })
            .Register();
    return info;
}

std::string TDebugLine::GetName() const {
    // Empty parts keep their dots: nesting 2 with "Main", "TForm", "Show" and no comment gives
    // "2.Main.TForm.Show.".
    return std::to_string(Nesting) + "." + UnitName + "." + ClssName + "." + MethdName + "." + Comment;
}

void TDebugLine::AssignFrom(const TPersistent* source) {
    TOMObject::AssignFrom(source);
    const auto* src = dynamic_cast<const TDebugLine*>(source);
    // A source of another class, or null, gets no further than the base class's part.
    if (!src || src == this) return;
    Tick = src->Tick;
    Nesting = src->Nesting;
    UnitName = src->UnitName;
    ClssName = src->ClssName;
    MethdName = src->MethdName;
    Comment = src->Comment;
    IsError = src->IsError;
}

const TClassInfo& TDebugLines::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TDebugLines>("TDebugLines", &TOMClass::StaticClass()).Register();
    return info;
}

TTriggers& Triggers() {
    static TTriggers* t = Construct<TTriggers>();
    return *t;
}

TDebugLines& DebugStack() {
    static TDebugLines* d = Construct<TDebugLines>("Debug stack");
    return *d;
}

TDebugLines& DebugInfo() {
    static TDebugLines* d = Construct<TDebugLines>("Debug Info");
    return *d;
}

}  // namespace vx
