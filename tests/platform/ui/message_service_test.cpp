#include "platform/ui/qt_message_service.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

#include "testing/qt_app.h"

namespace vx {
namespace {

using testing::EnsureQApplication;
using testing::WhenModal;

TEST(QtMessageService, ClosingAnswersCancelElseNo) {
    EnsureQApplication();
    // Closing gives mrCancel if the request offers mbCancel and mrNo otherwise, even where mbNo is
    // not among the buttons: {mbOK} alone gives mrNo.
    const std::pair<TMsgDlgButtons, int> cases[] = {
        {{mbYes, mbNo}, mrNo},
        {{mbYes, mbNo, mbCancel}, mrCancel},
        {{mbOK, mbCancel}, mrCancel},
        {{mbOK}, mrNo},
        {{mbAbort, mbRetry, mbIgnore}, mrNo},
    };
    TQtMessageService service;
    for (const auto& [buttons, expected] : cases) {
        WhenModal([](QWidget* w) { w->close(); });
        TMessageRequest request;
        request.Text = "Close me";
        request.Buttons = buttons;
        EXPECT_EQ(service.ShowMessageDialog(request), expected);
        // The first action has been used up by the first dialog, so the second needs its own.
        // Rejecting must agree with closing the window.
        WhenModal([](QWidget* w) { static_cast<QMessageBox*>(w)->reject(); });  // Escape
        EXPECT_EQ(service.ShowMessageDialog(request), expected);
    }
}

TEST(QtMessageService, ShowsPlainTextAndReturnsTheClickedButton) {
    EnsureQApplication();
    TQtMessageService service;
    QString shownText;
    Qt::TextFormat format = Qt::RichText;
    int visibleButtons = 0;
    WhenModal([&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        shownText = box->text();
        format = box->textFormat();
        // Counts buttons shown relative to the box, so a hidden helper button would not be counted
        // among the three requested.
        for (QAbstractButton* b : box->buttons()) visibleButtons += b->isVisibleTo(box) ? 1 : 0;
        box->button(QMessageBox::Yes)->click();
    });
    TMessageRequest request;
    request.Text = "Delete <b>a&b.jpg</b>?";
    request.Kind = mtConfirmation;
    request.Buttons = {mbYes, mbNo, mbAll};
    EXPECT_EQ(service.ShowMessageDialog(request), mrYes);
    EXPECT_EQ(shownText, "Delete <b>a&b.jpg</b>?");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(visibleButtons, 3);
}

TEST(RecordingMessageService, AnswersFromItsScriptThenAsTheCloseButton) {
    TRecordingMessageService fake;
    fake.Answers = {mrYes};
    TMessageRequest request;
    request.Buttons = {mbYes, mbNo, mbCancel};
    EXPECT_EQ(fake.ShowMessageDialog(request), mrYes);
    // The script held one answer, so this call falls back to the closing rule, and mbCancel in the
    // request makes that mrCancel.
    EXPECT_EQ(fake.ShowMessageDialog(request), mrCancel);
    ASSERT_EQ(fake.Requests.size(), 2u);
}

}  // namespace
}  // namespace vx
