/*
 * Fades a window by changing its opacity on timer ticks. When the watched window is shown, the
 * event filter calls Start, which sets the first opacity and enables the timer. Tick then moves
 * alpha by the current speed's step until it reaches 0 or 255, stops the timer and calls
 * OnAfterAlpha.
 */
#include "framework/ui/alpha_show.h"

#include <QEvent>
#include <atomic>

#include "framework/settings_store.h"

namespace vx {

namespace {

// Indexed by TAlphaSpeed, so the order must follow the enum. With asNormal alpha goes 0, 16, 32
// ... 240, 255, which takes 16 ticks of 30 ms.
constexpr TAlphaSpeedEntry kSpeeds[] = {{0, 0}, {50, 8}, {30, 16}, {20, 32}};
std::atomic<bool> useAlpha{false};

}  // namespace

TAlphaSpeedEntry AlphaSpeed(TAlphaSpeed speed) { return kSpeeds[speed]; }
bool UseAlpha() { return useAlpha; }
void SetUseAlpha(bool use) { useAlpha = use; }

void InitAlphaShowUnit() { useAlpha = ReadRegistryValue("", "UseAlpha", Variant(true)).AsBoolean(); }

TAlphaShow::TAlphaShow(QWidget* owner) : QObject(owner) {
    timer_.OnTimer = [this] { Tick(); };
    SetSpeedSetting(asNormal);
    // This replaces the flag shared by the whole program, not a setting of this object.
    useAlpha = ReadRegistryValue("", "UseAlpha", Variant(useAlpha ? 1 : 0)).AsInteger() == 1;
    if (useAlpha && owner && owner->isWindow()) {
        form_ = owner;
        owner->installEventFilter(this);
    }
}

TAlphaShow::~TAlphaShow() { timer_.SetEnabled(false); }

void TAlphaShow::SetSpeedSetting(TAlphaSpeed speed) {
    speed_ = speed;
    timer_.SetEnabled(false);
    timer_.SetInterval(kSpeeds[speed].Interval);
}

void TAlphaShow::Start(bool fadingOut) {
    if (!form_ || speed_ == asNone) return;
    fadingOut_ = fadingOut;
    alpha_ = fadingOut ? 255 : 0;
    form_->setWindowOpacity(alpha_ / 255.0);
    timer_.SetEnabled(true);
}

void TAlphaShow::Tick() {
    if (!form_) {
        timer_.SetEnabled(false);
        return;
    }
    const int step = kSpeeds[speed_].Step;
    alpha_ = fadingOut_ ? std::max(0, alpha_ - step) : std::min(255, alpha_ + step);
    if (fadingOut_ && alpha_ < 1) alpha_ = 0;
    form_->setWindowOpacity(alpha_ / 255.0);
    if ((!fadingOut_ && alpha_ >= 255) || (fadingOut_ && alpha_ <= 0)) {
        // Stopped before the callback, so a fade started from OnAfterAlpha keeps running.
        timer_.SetEnabled(false);
        if (OnAfterAlpha) OnAfterAlpha();
    }
}

bool TAlphaShow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_) {
        if (event->type() == QEvent::Show) Start(false);
        else if (event->type() == QEvent::Hide) timer_.SetEnabled(false);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vx
