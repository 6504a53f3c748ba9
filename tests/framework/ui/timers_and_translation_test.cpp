/*
 * Checks the thread timer, the fade-in of forms and the translation of widgets. Timer ticks are
 * posted to the UI thread, so they run only while the test pumps the event loop; the tests use
 * this to leave a tick waiting on purpose. The fade is stepped by hand and needs no waiting. The
 * translation test switches languages on one form to show that each pass starts from the source
 * text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <thread>

#include "framework/settings_store.h"
#include "framework/translation.h"
#include "framework/ui/alpha_show.h"
#include "framework/ui/dialog_ask_once.h"
#include "framework/ui/thread_timer.h"
#include "framework/ui/translate_component.h"
#include "testing/catalogue.h"
#include "testing/qt_app.h"
#include "testing/settings_sandbox.h"

namespace vx {
namespace {

// Handles events for about the given time. Unlike a plain sleep it lets posted ticks run, and the
// short pause in each round leaves the processor to other threads.
void PumpFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(ThreadTimer, TicksOnTheUiThreadAndNeverAfterStop) {
    testing::EnsureQApplication();
    TThreadTimer timer;
    int ticks = 0;
    bool onUiThread = true;
    timer.OnTimer = [&] {
        ++ticks;
        // Once false it stays false, so a single tick on the wrong thread fails the test.
        onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
    };
    timer.SetInterval(5);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    PumpFor(150);
    // 150 ms at an interval of 5 ms leaves room for about 30 ticks. The low bound keeps the test
    // steady on a busy machine.
    EXPECT_GT(ticks, 2);
    EXPECT_TRUE(onUiThread);
    // A tick already posted when the timer stops does not run.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The sleep above handled no events, so ticks from those 30 ms are still waiting in the queue.
    // Pumping afterwards shows that they are dropped.
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
    const int stoppedAt = ticks;
    PumpFor(60);
    EXPECT_EQ(ticks, stoppedAt);
    {
        // The handler captures ticks, which lives on after this timer, so a late tick would be
        // counted rather than go unnoticed.
        TThreadTimer shortLived;
        shortLived.OnTimer = [&] { ++ticks; };
        shortLived.SetInterval(1);
        shortLived.SetEnabled(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }  // destroyed with a tick queued
    const int destroyedAt = ticks;
    PumpFor(40);
    EXPECT_EQ(ticks, destroyedAt);
}

// The timer is stopped from inside its own tick, so stopping must not wait for the running tick to
// finish. At 1 ms many more ticks would fit into the 80 ms, yet exactly one runs.
TEST(ThreadTimer, AHandlerMayStopItsOwnTimer) {
    testing::EnsureQApplication();
    TThreadTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        timer.SetEnabled(false);
    };
    timer.SetInterval(1);
    timer.SetEnabled(true);
    PumpFor(80);
    EXPECT_EQ(ticks, 1);
}

// The fast step is 32: seven ticks give 224, and the eighth would give 256 and is capped at 255.
// Reaching the cap ends the fade and calls OnAfterAlpha once. No events are pumped, so only the
// calls to Tick move it.
TEST(AlphaShow, FastFadeReachesFullOpacityInEightTicks) {
    testing::EnsureQApplication();
    testing::SettingsSandbox sandbox;
    SetUseAlpha(true);
    QWidget form;
    TAlphaShow fader(&form);
    fader.SetSpeedSetting(asFast);
    int after = 0;
    fader.OnAfterAlpha = [&] { ++after; };
    fader.Start(false);
    EXPECT_EQ(fader.AlphaValue(), 0);
    for (int tick = 1; tick <= 7; ++tick) {
        fader.Tick();
        EXPECT_EQ(fader.AlphaValue(), 32 * tick);
    }
    fader.Tick();
    EXPECT_EQ(fader.AlphaValue(), 255);
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(fader.Fading());
    EXPECT_EQ(AlphaSpeed(asSlow).Interval, 50);
    EXPECT_EQ(AlphaSpeed(asNormal).Step, 16);
}

TEST(AlphaShow, NoneNeverFadesAndTheSettingCanTurnFadingOff) {
    testing::EnsureQApplication();
    testing::SettingsSandbox sandbox;
    SetUseAlpha(true);
    QWidget form;
    TAlphaShow fader(&form);
    fader.SetSpeedSetting(asNone);
    fader.Start(false);
    EXPECT_EQ(fader.AlphaValue(), 255);
    EXPECT_FALSE(fader.Fading());
    // Written before the second fader is constructed, since that is where the form would be taken.
    WriteRegistryValue("", "UseAlpha", Variant(0));
    QWidget other;
    TAlphaShow off(&other);
    EXPECT_FALSE(UseAlpha());
    off.Start(false);  // no form was taken: nothing fades
    EXPECT_EQ(off.AlphaValue(), 255);
}

TEST(TranslateComponent, TranslatesFromTheSourceTextOnEverySwitch) {
    testing::EnsureQApplication();
    testing::SettingsSandbox sandbox;
    testing::TempDir dir;
    const auto locale = dir.path() / "locale";
    testing::WriteCatalogue(locale, "de", {{"Info", "Hinweis"}, {"OK", "Gut"}, {"do not show this again",
                                            "nicht mehr anzeigen"}, {"Small", "Klein"}, {"Tip", "Tipp"}});
    testing::WriteCatalogue(locale, "fr", {{"Info", "Avis"}});
    SetLocaleFolder(locale.string());
    ASSERT_TRUE(UseLanguage("de"));
    {
        TdlgAskOnce dialog;  // translates itself when created
        EXPECT_EQ(dialog.windowTitle(), "Hinweis");
        EXPECT_EQ(dialog.pbOk->text(), "Gut");
        EXPECT_EQ(dialog.cbAskAgain->text(), "nicht mehr anzeigen");
    }
    QWidget form;
    form.setWindowTitle("Info");
    auto* combo = new QComboBox(&form);
    combo->addItems({"Small", "Large"});
    auto* button = new QPushButton("OK", &form);
    button->setToolTip("Tip");
    auto* empty = new QLabel("", &form);
    TranslateComponent(&form);
    EXPECT_EQ(form.windowTitle(), "Hinweis");
    EXPECT_EQ(combo->itemText(0), "Klein");
    // "Large" is not in the catalogue, so it keeps its source text next to a translated item.
    EXPECT_EQ(combo->itemText(1), "Large");
    EXPECT_EQ(button->toolTip(), "Tipp");
    EXPECT_EQ(empty->text(), "");
    ASSERT_TRUE(UseLanguage("fr"));
    TranslateComponent(&form);
    EXPECT_EQ(form.windowTitle(), "Avis");
    // The French catalogue has no "OK". The button goes back to its source text instead of keeping
    // the German "Gut", which shows that the source is remembered and not the last translation.
    EXPECT_EQ(button->text(), "OK");
    // Leaves the items of combo boxes out of later passes; other properties are still translated.
    IgnoreClassProperty("QComboBox", "items");
    ASSERT_TRUE(UseLanguage("de"));
    TranslateComponent(&form);
    EXPECT_EQ(combo->itemText(0), "Small");  // now left as the French pass left it (the source)
    // The language is not tied to this form, so it is set back for whatever runs next.
    UseLanguage("en");
}

}  // namespace
}  // namespace vx
