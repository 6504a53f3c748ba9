#pragma once
// The standard message dialog behind an interface: the program installs the Qt message box, tests a recorder
// that scripts the answers. Header only, so code below the widget libraries can ask questions without
// linking QtWidgets.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace vx {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };

class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons) bits_ |= 1u << b;
    }
    constexpr bool Has(TMsgDlgBtn b) const { return (bits_ >> b) & 1u; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;

private:
    uint32_t bits_ = 0;
};

// Modal results, with the platform's values.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

inline int ModalResultOf(TMsgDlgBtn b) {
    static const int results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    return results[b];
}

// The answer of a box closed with its close button or Escape: Cancel when it has one, otherwise No.
inline int CloseButtonResult(TMsgDlgButtons buttons) { return buttons.Has(mbCancel) ? mrCancel : mrNo; }

struct TMessageRequest {
    std::string Text;  // shown as plain text
    TMsgDlgType Kind = mtInformation;
    TMsgDlgButtons Buttons;
    int HelpContext = 0;
    int X = -1;  // 0 or more: the dialog's left; both negative: centred on the active window's monitor
    int Y = -1;
    std::string HelpFile;
};

class IMessageService {
public:
    virtual ~IMessageService() = default;
    // Shows the dialog modally and returns the modal result of the button that closed it.
    virtual int ShowMessageDialog(const TMessageRequest& request) = 0;
};

// For tests: records every request and answers from a script; an empty script answers as the close button.
class TRecordingMessageService : public IMessageService {
public:
    int ShowMessageDialog(const TMessageRequest& request) override {
        Requests.push_back(request);
        if (Answers.empty()) return CloseButtonResult(request.Buttons);
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    std::vector<TMessageRequest> Requests;
    std::deque<int> Answers;
};

}  // namespace vx
