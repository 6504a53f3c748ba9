/*
 * Describes the handler component to the class reflection and keeps its one global instance. Init
 * creates the instance, the accessor hands it out and Done frees it, so the accessor returns null
 * outside that span.
 */
#include "app/macro_param_editor_handler.h"

#include "platform/persist/class_builder.h"

namespace vx {

namespace {
TMacroParamEditorHandler* gHandler = nullptr;
}  // namespace

const TEnumType& LabelPositionType() {
    // The names stand in the order of the enumerators, lpAuto as 0 to lpTop as 2.
    static const TEnumType t{"TLabelPosition", {"lpAuto", "lpLeft", "lpTop"}};
    return t;
}

const TClassInfo& TMacroParamEditorHandler::StaticClass() {
    // The target control and the excluded parameter are references outside the reflection.
    using H = TMacroParamEditorHandler;
    // Built on the first call and kept for the rest of the program. The defaults repeat the member
    // initialisers of the class, so change both together.
    static const TClassInfo& info =
        TClassBuilder<H>("TMacroParamEditorHandler", &TComponent::StaticClass())
            .Bool("ShowAlternatives", &H::ShowAlternatives, &H::SetShowAlternatives)
            .Default(1)
            .Int("Spacing", &H::Spacing, &H::SetSpacing)
            .Default(3)
            .Int("RightSpacing", &H::RightSpacing, &H::SetRightSpacing)
            .Default(20)
            .Bool("ShowLabels", &H::ShowLabels, &H::SetShowLabels)
            .Default(1)
            .Int("LabelWidth", &H::LabelWidth, &H::SetLabelWidth)
            .Default(160)
            .Enum<TLabelPosition>("LabelPosition", LabelPositionType(), &H::LabelPosition, &H::SetLabelPosition)
            .Default(lpAuto)
            .Method(
                "OnEdited", [](const H& h) { return h.OnEdited; }, [](H& h, const TNotifyEvent& e) { h.OnEdited = e; })
            .Register();
    return info;
}

TMacroParamEditorHandler* MacroParamEditorHandler() {
    return gHandler;
}

void InitMacroParamEditorHandler() {
    // A second call keeps the existing instance.
    if (!gHandler) gHandler = Construct<TMacroParamEditorHandler>(nullptr);
}

void DoneMacroParamEditorHandler() {
    FreeAndNil(gHandler);
}

}  // namespace vx
