/*
 * Holds the layout settings for parameter editors, together with a target widget, a parameter to
 * leave out and an edit event. The setters only store their value; no redraw or event follows from
 * them. StaticClass publishes the plain settings and the event, while the two references stay out
 * of it.
 */
#pragma once
// The parameter-editor handler component. One global instance lives from the unit's start to its end;
// nothing in the program uses it.
#include <QPointer>
#include <QWidget>

#include "platform/graphics/graphic.h"
#include "platform/persist/method.h"
#include "platform/persist/object.h"

namespace vx {

class TMacroParam;

// The order must match the name list in LabelPositionType.
enum TLabelPosition : uint8_t { lpAuto, lpLeft, lpTop };
const TEnumType& LabelPositionType();

class TMacroParamEditorHandler : public TComponent {
public:
    VX_CLASS_INFO()
    explicit TMacroParamEditorHandler(TComponent* owner = nullptr) : TComponent(owner) {}

    QWidget* TargetComponent() const { return targetComponent_; }
    void SetTargetComponent(QWidget* target) { targetComponent_ = target; }
    bool ShowAlternatives() const { return showAlternatives_; }
    void SetShowAlternatives(bool value) { showAlternatives_ = value; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int value) { spacing_ = value; }
    int RightSpacing() const { return rightSpacing_; }
    void SetRightSpacing(int value) { rightSpacing_ = value; }
    bool ShowLabels() const { return showLabels_; }
    void SetShowLabels(bool value) { showLabels_ = value; }
    int LabelWidth() const { return labelWidth_; }
    void SetLabelWidth(int value) { labelWidth_ = value; }
    TLabelPosition LabelPosition() const { return labelPosition_; }
    void SetLabelPosition(TLabelPosition value) { labelPosition_ = value; }
    TMacroParam* ExcludeParam() const { return excludeParam_; }
    void SetExcludeParam(TMacroParam* param) { excludeParam_ = param; }
    TNotifyEvent OnEdited;

    TPoint FirstPoint() const { return firstPoint_; }
    TPoint SecondPoint() const { return secondPoint_; }

private:
    // QPointer turns null by itself when the widget is destroyed, so the handler does not own or
    // outlive it with a stale address.
    QPointer<QWidget> targetComponent_;
    bool showAlternatives_ = true;
    int spacing_ = 3;
    int rightSpacing_ = 20;
    bool showLabels_ = true;
    int labelWidth_ = 160;
    TLabelPosition labelPosition_ = lpAuto;
    // Not owned and not tracked: whoever sets it must clear it before the parameter is destroyed.
    TMacroParam* excludeParam_ = nullptr;
    // Both points start at (8, 5) and have getters only.
    TPoint firstPoint_{8, 5};
    TPoint secondPoint_{8, 5};
};

// The global instance: made by the start, freed by the end.
TMacroParamEditorHandler* MacroParamEditorHandler();
void InitMacroParamEditorHandler();
void DoneMacroParamEditorHandler();

}  // namespace vx
