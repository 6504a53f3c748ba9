#pragma once
// Fades its owner window in each time it is shown, one alpha step per tick of a TThreadTimer.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "framework/ui/thread_timer.h"

namespace vx {

enum TAlphaSpeed { asNone, asSlow, asNormal, asFast };

struct TAlphaSpeedEntry {
    int Interval;  // milliseconds
    int Step;      // alpha per tick
};
TAlphaSpeedEntry AlphaSpeed(TAlphaSpeed speed);

// Whether windows fade; the unit's start reads the root setting "UseAlpha" (default on).
bool UseAlpha();
void SetUseAlpha(bool use);
void InitAlphaShowUnit();

class TAlphaShow : public QObject {
public:
    // Reads "UseAlpha" again (the current flag as default) and, when fading is on, watches the owner's
    // show and hide.
    explicit TAlphaShow(QWidget* owner);
    ~TAlphaShow() override;

    TAlphaSpeed SpeedSetting() const { return speed_; }
    void SetSpeedSetting(TAlphaSpeed speed);
    std::function<void()> OnAfterAlpha;

    // Starts a fade (in, or out when fadingOut); nothing without a form or with asNone.
    void Start(bool fadingOut);
    int AlphaValue() const { return alpha_; }
    bool Fading() const { return timer_.Enabled(); }
    // One tick of the fade (the timer calls it).
    void Tick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> form_;
    TAlphaSpeed speed_ = asNormal;
    TThreadTimer timer_;
    bool fadingOut_ = false;
    int alpha_ = 255;
};

}  // namespace vx
