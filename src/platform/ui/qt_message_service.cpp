/*
 * Builds a QMessageBox from a request, shows it in front and translates the button that closed it
 * into a modal result. While the buttons are added, each is paired with its result, and that list
 * later serves to pick the default button and to look up the answer. The screen helpers place the
 * box on the active window's monitor and can also carry another window over to a different screen.
 */
#include "platform/ui/qt_message_service.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vx {

namespace {

QMessageBox::Icon IconOf(TMsgDlgType kind) {
    switch (kind) {
        case mtWarning: return QMessageBox::Warning;
        case mtError: return QMessageBox::Critical;
        case mtInformation: return QMessageBox::Information;
        case mtConfirmation: return QMessageBox::Question;
        case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

QString CaptionOf(TMsgDlgType kind) {
    switch (kind) {
        case mtWarning: return QStringLiteral("Warning");
        case mtError: return QStringLiteral("Error");
        case mtInformation: return QStringLiteral("Information");
        case mtConfirmation: return QStringLiteral("Confirm");
        case mtCustom: break;
    }
    // A custom box has no kind to name, so the application's name is its title.
    return QGuiApplication::applicationDisplayName();
}

struct ButtonSpec {
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard;  // NoButton: a button of our own with the caption below
    const char* Caption;
};

// The order here is the order in which buttons are added to the box. QMessageBox has no standard
// "All" button, so that one carries its own caption.
constexpr ButtonSpec kButtons[] = {
    {mbYes, QMessageBox::Yes, nullptr},         {mbNo, QMessageBox::No, nullptr},
    {mbOK, QMessageBox::Ok, nullptr},           {mbCancel, QMessageBox::Cancel, nullptr},
    {mbAbort, QMessageBox::Abort, nullptr},     {mbRetry, QMessageBox::Retry, nullptr},
    {mbIgnore, QMessageBox::Ignore, nullptr},   {mbAll, QMessageBox::NoButton, "&All"},
    {mbNoToAll, QMessageBox::NoToAll, nullptr}, {mbYesToAll, QMessageBox::YesToAll, nullptr},
    {mbHelp, QMessageBox::Help, nullptr},
};

QRect ScreenRect(QScreen* screen) { return screen ? screen->geometry() : QRect(0, 0, 1024, 768); }

QScreen* ScreenOf(QWidget* w) {
    if (!w) return nullptr;
    // The window's centre decides, so a window lying across two monitors counts for the one
    // holding its middle; a centre outside every screen falls back to the widget's own screen.
    QScreen* s = QGuiApplication::screenAt(w->frameGeometry().center());
    return s ? s : w->screen();
}

}  // namespace

QScreen* ActiveScreen() {
    QWidget* active = QApplication::activeWindow();
    QScreen* s = ScreenOf(active);
    return s ? s : QGuiApplication::primaryScreen();
}

bool ForceForegroundWindow(QWidget* window) {
    if (!window) return false;
    if (window->isMinimized()) window->showNormal();
    if (window->isActiveWindow()) return true;
    window->raise();
    window->activateWindow();
    // Activation is a request to the window system, so this can still be false right after asking.
    return window->isActiveWindow();
}

void MoveFormToMonitor(QWidget* form, QScreen* target) {
    if (!form || !target) return;
    QScreen* current = ScreenOf(form);
    if (current == target) return;
    const QRect from = ScreenRect(current), to = ScreenRect(target);
    // Converted to double first, since an integer quotient would lose the fraction; an empty
    // source screen leaves the offset unscaled.
    const double rx = from.width() > 0 ? double(to.width()) / from.width() : 1.0;
    const double ry = from.height() > 0 ? double(to.height()) / from.height() : 1.0;
    // From a 1920 x 1080 screen at 0,0 to a 1280 x 1024 one at 1920,0, a form at 960,540 gets the
    // offset 640,512 and lands at 2560,512.
    const int x = static_cast<int>(std::nearbyint((form->x() - from.x()) * rx));
    const int y = static_cast<int>(std::nearbyint((form->y() - from.y()) * ry));
    form->move(to.x() + x, to.y() + y);
}

int TQtMessageService::ShowMessageDialog(const TMessageRequest& request) {
    // Starts without buttons, so the box holds just those added below.
    QMessageBox box(IconOf(request.Kind), CaptionOf(request.Kind), QString::fromStdString(request.Text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    std::vector<std::pair<QAbstractButton*, int>> results;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* no = nullptr;
    for (const ButtonSpec& spec : kButtons) {
        if (!request.Buttons.Has(spec.Button)) continue;
        QAbstractButton* b = spec.Standard != QMessageBox::NoButton
                                 ? static_cast<QAbstractButton*>(box.addButton(spec.Standard))
                                 : box.addButton(QString::fromLatin1(spec.Caption), QMessageBox::AcceptRole);
        results.emplace_back(b, ModalResultOf(spec.Button));
        if (spec.Button == mbCancel) cancel = b;
        if (spec.Button == mbNo) no = b;
    }
    // A request without buttons would leave nothing to press, so it gets OK.
    if (results.empty()) results.emplace_back(box.addButton(QMessageBox::Ok), mrOk);
    // The platform's default button: OK, else Yes, else Retry.
    for (TMsgDlgBtn preferred : {mbOK, mbYes, mbRetry}) {
        const int wanted = ModalResultOf(preferred);
        // Matching by result also finds the OK added above. With Yes, No and Cancel, OK is not
        // found and Yes becomes the default.
        auto it = std::find_if(results.begin(), results.end(), [&](auto& r) { return r.second == wanted; });
        if (it != results.end()) {
            if (auto* push = qobject_cast<QPushButton*>(it->first)) box.setDefaultButton(push);
            break;
        }
    }
    // Closing the box answers Cancel, else No, even where it has no No button (then through a hidden one).
    QAbstractButton* escape = cancel ? cancel : no;
    // A box with OK alone comes here: its button answers mrOk, while Escape answers mrNo.
    if (!escape) {
        escape = box.addButton(QString(), QMessageBox::RejectRole);
        escape->hide();
        results.emplace_back(escape, mrNo);
    }
    box.setEscapeButton(escape);

    // Read before the box is shown, while the caller's window is still the active one.
    QScreen* screen = ActiveScreen();
    // The centring below needs the final width and height, which the box takes on here.
    box.adjustSize();
    if (request.X >= 0 || request.Y >= 0) {
        // With just one coordinate given, the other stays where the box already is.
        box.move(request.X >= 0 ? request.X : box.x(), request.Y >= 0 ? request.Y : box.y());
    } else {
        const QRect r = ScreenRect(screen);
        // On a 1920 x 1080 screen at 0,0 a 400 x 200 box goes to 760,440.
        box.move(r.x() + r.width() / 2 - box.width() / 2, r.y() + r.height() / 2 - box.height() / 2);
    }
    // Shown before exec, because raising and activating need a visible window.
    box.show();
    ForceForegroundWindow(&box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Compared by pointer, since the captioned and hidden buttons have no standard code to
    // recognise them by.
    for (const auto& [button, result] : results)
        if (button == clicked) return result;
    return CloseButtonResult(request.Buttons);
}

}  // namespace vx
