#pragma once
// Every modal dialog of subsystem 1 is shown through this interface, so tests can answer them: the program
// uses the Qt implementation, tests install a scripted one.
#include <QDialog>
#include <deque>
#include <functional>

namespace vx {

class IUIServices {
public:
    virtual ~IUIServices() = default;
    // Shows the dialog modally (brought to the front first) and returns its result.
    virtual int ExecModal(QDialog& dialog) = 0;
};

class TQtUIServices : public IUIServices {
public:
    int ExecModal(QDialog& dialog) override;
};

// Each call takes the next step of the script: the step may work the dialog (tick a box, click a button)
// and returns the result. With an empty script the dialog is rejected.
class TScriptedUIServices : public IUIServices {
public:
    using Step = std::function<int(QDialog&)>;
    int ExecModal(QDialog& dialog) override;
    std::deque<Step> Steps;
    int Calls = 0;
};

// The installed services; the Qt implementation when none was installed.
IUIServices& UIServices();
void SetUIServices(IUIServices* services);

}  // namespace vx
