#include "platform/ui/guard.h"

#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <mutex>

#include "platform/rtl/exception.h"

namespace vx {

namespace {

std::mutex& ReporterLock() {
    static std::mutex lock;
    return lock;
}

TErrorReporter& Reporter() {
    static TErrorReporter reporter;
    return reporter;
}

// True while the guard's box is open: an error raised meanwhile (a paint handler that fails again as the
// box uncovers it) goes to the standard error stream, so one fault cannot stack boxes without end.
bool g_boxOpen = false;

void ShowErrorBox(const std::string& message) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || g_boxOpen ||
        QThread::currentThread() != QCoreApplication::instance()->thread()) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return;
    }
    g_boxOpen = true;
    struct Reset {
        ~Reset() { g_boxOpen = false; }
    } reset;
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), QString::fromStdString(message),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName("ErrorBox");
    // Messages carry file names and outside text: never let them render as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void Report(const std::string& message) noexcept {
    TErrorReporter reporter;
    {
        std::lock_guard<std::mutex> guard(ReporterLock());
        reporter = Reporter();
    }
    try {
        if (reporter)
            reporter(message);
        else
            ShowErrorBox(message);
    } catch (...) {
        // a failing reporter must not take the program down
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}

}  // namespace

TErrorReporter SetErrorReporter(TErrorReporter reporter) {
    std::lock_guard<std::mutex> guard(ReporterLock());
    TErrorReporter previous = std::move(Reporter());
    Reporter() = std::move(reporter);
    return previous;
}

std::string ErrorBoxText(const std::exception& e) {
    std::string text = e.what();
    if (!text.empty()) {
        const unsigned char last = static_cast<unsigned char>(text.back());
        if ((last >= '0' && last <= '9') || (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z') ||
            last >= 0x80)
            text += '.';
    }
    return text;
}

void ReportCurrentException() noexcept {
    try {
        throw;
    } catch (const EAbort&) {
        // a silent cancel
    } catch (const std::exception& e) {
        std::string text;
        try {
            text = ErrorBoxText(e);
        } catch (...) {
            text = "Out of memory.";
        }
        Report(text);
    } catch (...) {
        Report("An unexpected error occurred.");
    }
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentException();
        return false;
    }
}

}  // namespace vx
