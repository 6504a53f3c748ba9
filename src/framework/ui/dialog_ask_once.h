#pragma once
// The message dialog with a "do not show this again" box, driven by AskOnce and InformOnce. The box's state
// is stored under section "AskOnce", value "ZQ" + key, when the dialog is destroyed.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "framework/ui/alpha_show.h"

namespace vx {

// Text for a rich-text label: HTML-escaped, line breaks as <br>.
QString HtmlEscape(const std::string& text);

class TdlgAskOnce : public QDialog {
public:
    explicit TdlgAskOnce(QWidget* parent = nullptr);
    ~TdlgAskOnce() override;

    // The text is plain text; it is shown escaped and centred.
    void SetMessageText(const std::string& text);
    // Remembers the key and sets the box from the stored "ZQ" + key.
    void SetQuestionKey(const std::string& key);
    const std::string& QuestionKey() const { return key_; }
    bool GetDontShowAgain() const;
    // The buttons' modal results; rejecting the dialog (close button, Escape) gives the second one's.
    void SetButtons(const QString& okCaption, int okResult, const QString& cancelCaption, int cancelResult);
    // InformOnce: one centred OK button.
    void HideSecondButton();

    QLabel* lblSay;
    QCheckBox* cbAskAgain;
    QPushButton* pbOk;
    QPushButton* pbCancel;
    TAlphaShow* AlphaShow;

    // The close button and Escape answer with the second button's result (No for a question).
    void reject() override { done(cancelResult_); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string key_;
    int okResult_;
    int cancelResult_;
};

}  // namespace vx
