#pragma once
// The base of parameter editor frames: a borderless widget that takes its parent's colours and font, is
// translated when it is made, and edits one parameter. Frames are registered by class name so that a
// caller can make the one a parameter needs from its stored name.
#include <QWidget>
#include <functional>
#include <string>

namespace vx {

class TMacroParam;

class TMacroParamEditorFrame : public QWidget {
public:
    explicit TMacroParamEditorFrame(QWidget* parent = nullptr);

    // Stores the parameter to edit (nothing is copied; the caller keeps it alive).
    virtual void SetParam(TMacroParam* param);
    // Shows the frame when it is not visible.
    virtual void ShowEditor();

    TMacroParam* Param() const { return param_; }

private:
    TMacroParam* param_ = nullptr;
};

using TMacroParamEditorFrameFactory = std::function<TMacroParamEditorFrame*(QWidget* parent)>;

// A later registration under the same name (compared ignoring case) replaces the earlier one.
void RegisterEditorFrameClass(const std::string& className, TMacroParamEditorFrameFactory factory);
void UnregisterEditorFrameClass(const std::string& className);
// A new frame of the registered class, or nullptr when the name is not registered.
TMacroParamEditorFrame* CreateEditorFrame(const std::string& className, QWidget* parent);
bool IsEditorFrameClassRegistered(const std::string& className);

// The unit's start registers the base class; its end removes it.
void InitMacroParamEditorFrames();
void DoneMacroParamEditorFrames();

}  // namespace vx
