#pragma once
// The progress window of long runs: an HTML status line, a progress bar (hidden until shown by its user)
// and a Cancel button that asks first and then sets Cancel. It is window-modal over its parent, so its own
// Cancel button works while nothing in the window below can start a second run.
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <string>

namespace vx {

class TdlgProgress : public QDialog {
public:
    explicit TdlgProgress(QWidget* parent = nullptr);

    // HTML; callers escape the variable parts (file names) with HtmlEscape.
    void SetProgressText(const std::string& html);
    std::string ProgressText() const;
    void SetMax(int max);
    int Max() const;
    void SetPos(int pos);
    int Pos() const;
    bool Cancel = false;

    QLabel* lblInfo;
    QLabel* Animate1;
    QProgressBar* pbProgress;
    QPushButton* pbCancel;

    void reject() override;  // Escape: the Cancel button

private:
    void AskCancel();
    void Refresh();
};

}  // namespace vx
