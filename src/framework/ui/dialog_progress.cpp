/*
 * Shows the state of a long run whose caller may not return to the event loop. Each change of text
 * or position goes through Refresh, which repaints and handles waiting events, so this is also
 * when a click on Cancel gets through. Confirming only sets the Cancel flag; the caller must check
 * it and end the run itself.
 */
#include "framework/ui/dialog_progress.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/message_dialogs.h"
#include "framework/translation.h"
#include "framework/ui/translate_component.h"

namespace vx {

TdlgProgress::TdlgProgress(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgProgress");
    setWindowTitle("Progress...");
    setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setTextFormat(Qt::RichText);
    lblInfo->setWordWrap(true);
    Animate1 = new QLabel(this);  // a small busy indicator in place of the shell's copy animation
    Animate1->setObjectName("Animate1");
    Animate1->setFixedSize(48, 16);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName("pbProgress");
    pbProgress->hide();
    pbCancel = new QPushButton("Cancel", this);
    pbCancel->setObjectName("pbCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Animate1, 0, Qt::AlignHCenter);
    layout->addWidget(lblInfo);
    layout->addWidget(pbProgress);
    layout->addWidget(pbCancel, 0, Qt::AlignHCenter);
    connect(pbCancel, &QPushButton::clicked, this, [this] { AskCancel(); });
    auto* spin = new QTimer(this);
    connect(spin, &QTimer::timeout, this, [this] {
        static const char* const frames[] = {"●○○", "○●○", "○○●"};
        // The frame number lives in a property of the label. Unset it reads as 0, so the frames
        // run 1, 2, 0, 1.
        Animate1->setProperty("vxFrame", (Animate1->property("vxFrame").toInt() + 1) % 3);
        Animate1->setText(QString::fromUtf8(frames[Animate1->property("vxFrame").toInt()]));
    });
    spin->start(250);
    resize(360, 140);
    TranslateComponent(this);
}

void TdlgProgress::Refresh() {
    raise();
    repaint();
    // Other handlers, the cancel question among them, can run before SetPos or SetProgressText
    // returns.
    QApplication::processEvents();
}

void TdlgProgress::SetProgressText(const std::string& html) {
    lblInfo->setText(QStringLiteral("<p align=\"center\">") + QString::fromStdString(html) + QStringLiteral("</p>"));
    Refresh();
}

// The result includes the centring paragraph tags that SetProgressText put around the text.
std::string TdlgProgress::ProgressText() const { return lblInfo->text().toStdString(); }

void TdlgProgress::SetMax(int max) { pbProgress->setMaximum(max); }
int TdlgProgress::Max() const { return pbProgress->maximum(); }

void TdlgProgress::SetPos(int pos) {
    pbProgress->setValue(pos);
    Refresh();
}

int TdlgProgress::Pos() const { return pbProgress->value(); }

void TdlgProgress::AskCancel() {
    if (MessageDlg(_("Are you sure you want to cancel?"), mtConfirmation, {mbYes, mbNo}) == mrYes) Cancel = true;
}

// The base method is not called, so Escape asks the question and leaves the window open.
void TdlgProgress::reject() { AskCancel(); }

}  // namespace vx
