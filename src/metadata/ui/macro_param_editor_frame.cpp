/*
 * A process-wide table maps upper-cased class names to factory functions, and one mutex guards the
 * access to it. CreateEditorFrame looks a name up there and lets the factory it finds build the
 * widget. The frame holds a bare pointer to its parameter and can show itself.
 */
#include "metadata/ui/macro_param_editor_frame.h"

#include <map>
#include <mutex>

#include "framework/ui/translate_component.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// The lock and the table are function-local statics, built on first use, so a registration that
// runs during another unit's static initialisation still finds both ready.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, TMacroParamEditorFrameFactory>& Registry() {
    static std::map<std::string, TMacroParamEditorFrameFactory> registry;
    return registry;
}

constexpr const char* kBaseClassName = "TMacroParamEditorFrame";

}  // namespace

TMacroParamEditorFrame::TMacroParamEditorFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(kBaseClassName);
    // A plain widget draws no border and inherits its parent's palette and font.
    setAutoFillBackground(false);
    TranslateComponent(this);
}

void TMacroParamEditorFrame::SetParam(TMacroParam* param) {
    param_ = param;
}

void TMacroParamEditorFrame::ShowEditor() {
    if (!isVisible()) show();
}

void RegisterEditorFrameClass(const std::string& className, TMacroParamEditorFrameFactory factory) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry()[UpperCase(className)] = std::move(factory);
}

void UnregisterEditorFrameClass(const std::string& className) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    Registry().erase(UpperCase(className));
}

TMacroParamEditorFrame* CreateEditorFrame(const std::string& className, QWidget* parent) {
    // The factory is copied under the lock and called after its release. A factory that itself
    // registers or creates frames would otherwise block on this non-recursive mutex, and a
    // concurrent unregistration cannot destroy the copy while it runs.
    TMacroParamEditorFrameFactory factory;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        auto it = Registry().find(UpperCase(className));
        if (it == Registry().end()) return nullptr;
        factory = it->second;
    }
    return factory(parent);
}

bool IsEditorFrameClassRegistered(const std::string& className) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    return Registry().count(UpperCase(className)) > 0;
}

void InitMacroParamEditorFrames() {
    RegisterEditorFrameClass(kBaseClassName, [](QWidget* parent) { return new TMacroParamEditorFrame(parent); });
}

void DoneMacroParamEditorFrames() {
    UnregisterEditorFrameClass(kBaseClassName);
}

}  // namespace vx
