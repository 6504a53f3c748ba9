#pragma once
// The modal caption designer: the caption frame with OK and Cancel, fading in when shown.
#include <QDialog>
#include <QPushButton>

#include "app/caption_frame.h"

namespace vx {

class TAlphaShow;

class TdlgImageCaption : public QDialog {
public:
    explicit TdlgImageCaption(QWidget* parent = nullptr);

    // The frame's caption: callers assign theirs to it before showing and copy it back on OK.
    TImageCaption* Caption() const { return fraCaption->Caption(); }
    void SetSampleBitmap(const TGraphic& picture) { fraCaption->SetSampleBitmap(picture); }

    TfraCaption* fraCaption;
    QPushButton* pbOK;
    QPushButton* pbCancel;
    TAlphaShow* AlphaShow;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vx
