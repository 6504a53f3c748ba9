/*
 * Lays out the caption frame above OK and Cancel, which end the dialog through accept and reject.
 * The widgets have the dialog as parent, so Qt deletes them with it.
 */
#include "app/dialog_image_caption.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/ui/alpha_show.h"
#include "framework/ui/translate_component.h"
#include "platform/ui/guard.h"

namespace vx {

TdlgImageCaption::TdlgImageCaption(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgImageCaption");
    setWindowTitle("Image Caption");
    auto* layout = new QVBoxLayout(this);
    fraCaption = new TfraCaption(this);
    layout->addWidget(fraCaption);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    pbOK = new QPushButton("OK", this);
    pbOK->setObjectName("pbOK");
    pbOK->setDefault(true);
    pbCancel = new QPushButton("Cancel", this);
    pbCancel->setObjectName("pbCancel");
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    layout->addLayout(buttons);
    connect(pbOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { reject(); });
    AlphaShow = new TAlphaShow(this);
    AlphaShow->SetSpeedSetting(asFast);
    // Comes last because the children and their English texts must exist before they can be
    // translated.
    TranslateComponent(this);
}

void TdlgImageCaption::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loaded at each showing, not in the constructor, because callers assign their caption in
    // between.
    Guarded([this] { fraCaption->LoadCaptionControls(); });
}

}  // namespace vx
