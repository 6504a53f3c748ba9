/*
 * Builds a message window with two result buttons and a check box whose state outlives it.
 * SetQuestionKey chooses the stored value and loads the box from it, and the destructor writes the
 * box back under the same key, so the key must be set before the user can change the box. Showing
 * the window starts the fade and queues a call that brings it to the front.
 */
#include "framework/ui/dialog_ask_once.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/settings_store.h"
#include "framework/ui/translate_component.h"
#include "platform/ui/message_service.h"
#include "platform/ui/qt_message_service.h"

namespace vx {

QString HtmlEscape(const std::string& text) {
    QString escaped = QString::fromStdString(text).toHtmlEscaped();
    // The pair goes first, otherwise "a\r\nb" would get two breaks instead of one. Escaping comes
    // before all three, or the br tags themselves would be escaped.
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    escaped.replace(QChar('\n'), QStringLiteral("<br>"));
    escaped.replace(QChar('\r'), QStringLiteral("<br>"));
    return escaped;
}

TdlgAskOnce::TdlgAskOnce(QWidget* parent) : QDialog(parent), okResult_(mrOk), cancelResult_(mrCancel) {
    setObjectName("dlgAskOnce");
    setWindowTitle("Info");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    lblSay = new QLabel(this);
    lblSay->setObjectName("lblSay");
    lblSay->setTextFormat(Qt::RichText);
    lblSay->setWordWrap(true);
    cbAskAgain = new QCheckBox("do not show this again", this);
    cbAskAgain->setObjectName("cbAskAgain");
    pbOk = new QPushButton("OK", this);
    pbOk->setObjectName("pbOk");
    pbOk->setDefault(true);
    pbCancel = new QPushButton("Cancel", this);
    pbCancel->setObjectName("pbCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pbOk);
    buttons->addWidget(pbCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSay);
    layout->addWidget(cbAskAgain);
    layout->addLayout(buttons);
    // The result is read at the click, so SetButtons may change it after construction.
    connect(pbOk, &QPushButton::clicked, this, [this] { done(okResult_); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { done(cancelResult_); });
    AlphaShow = new TAlphaShow(this);
    AlphaShow->SetSpeedSetting(asFast);
    TranslateComponent(this);
}

// Saved whichever button closed the dialog, Cancel included.
TdlgAskOnce::~TdlgAskOnce() { WriteRegistryValue("AskOnce", "ZQ" + key_, Variant(cbAskAgain->isChecked())); }

void TdlgAskOnce::SetMessageText(const std::string& text) {
    lblSay->setText(QStringLiteral("<p align=\"center\">") + HtmlEscape(text) + QStringLiteral("</p>"));
}

void TdlgAskOnce::SetQuestionKey(const std::string& key) {
    key_ = key;
    cbAskAgain->setChecked(ReadRegistryValue("AskOnce", "ZQ" + key, Variant(false)).AsBoolean());
}

bool TdlgAskOnce::GetDontShowAgain() const { return cbAskAgain->isChecked(); }

void TdlgAskOnce::SetButtons(const QString& okCaption, int okResult, const QString& cancelCaption, int cancelResult) {
    pbOk->setText(okCaption);
    pbCancel->setText(cancelCaption);
    okResult_ = okResult;
    cancelResult_ = cancelResult;
}

void TdlgAskOnce::HideSecondButton() {
    pbCancel->hide();
}

void TdlgAskOnce::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once the window is up, bring it in front (the posted message of the platform).
    QTimer::singleShot(0, this, [this] {
        // The dialog may have been hidden again before the event loop gets here. If it is
        // destroyed first, the call is dropped, because the dialog is the timer's context object.
        if (isVisible()) ForceForegroundWindow(this);
    });
}

}  // namespace vx
