#pragma once
// The caption designer's frame: controls that edit a private caption directly, a live preview drawn on a
// sample picture, and pop-up menus that type %-macros into the caption text.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>
#include <string>

#include "imaging/captions.h"
#include "platform/graphics/dib_graphic.h"
#include "platform/ui/color_combo.h"

namespace vx {

class TMacroParams;

// The largest offset; on a centred axis the offset may also go as far below 0.
inline constexpr int kMaxCaptionOffset = 9999;

class TfraCaption : public QWidget {
public:
    explicit TfraCaption(QWidget* parent = nullptr);
    ~TfraCaption() override;

    TImageCaption* Caption() const { return caption_; }

    // Fills every control from the caption.
    void LoadCaptionControls();
    // The preview background: the picture fitted into the preview; an empty picture brings back the
    // built-in sample.
    void SetSampleBitmap(const TGraphic& picture);
    void UpdateCaptionPreview();
    // The memo's pop-up menu; pbMenu shows exactly while the memo has one.
    void SetMacroMenu(QMenu* menu);
    QMenu* MacroMenu() const { return macroMenu_; }
    // Types the text, one key per character, into the control on which the menu was opened.
    void InsertMacroText(const std::string& text);
    // Opens the macro menu for a control at a screen position.
    void PopupMacroMenu(QWidget* target, const QPoint& at);
    QWidget* MacroTarget() const { return macroTarget_; }
    void SetMacroTarget(QWidget* target) { macroTarget_ = target; }

    bool Loading() const { return loading_; }
    bool SampleSet() const { return sampleSet_; }
    const TDibGraphic& WorkBitmap() const { return work_; }
    // The preview as last drawn.
    const TDibGraphic& PreviewBitmap() const { return preview_; }

    QPlainTextEdit* mmCaptionText;
    QToolButton* pbMenu;
    QLineEdit* dfCaptionsFont;
    QPushButton* pbSelectFont;
    QPushButton* pbSelectFontColor;
    QCheckBox* cbSmartColor;
    QCheckBox* cbTransparentFont;
    TColorCombo* cmbCaptionsColor;
    QCheckBox* cbNoCaptionColor;
    QToolButton* sbBorderRounded;
    QToolButton* sbBorderRect;
    QToolButton* sbBorderEllipse;
    QToolButton* sbBorderNone;
    QSpinBox* seCaptionsBorderWidth;
    TColorCombo* cmbCaptionsBordersColor;
    QSpinBox* seSpacing;
    QToolButton* sbUpperLeft;
    QToolButton* sbLowerLeft;
    QToolButton* sbUpperRight;
    QToolButton* sbLowerRight;
    QToolButton* sbCentered;
    QToolButton* sbUpperCentered;
    QToolButton* sbLowerCentered;
    QSpinBox* seCaptionOffsetX;
    QSpinBox* seCaptionOffsetY;
    QComboBox* cmbRotate;
    QCheckBox* cbWatermark;
    QCheckBox* cbRelative;
    QCheckBox* cbOutlined;
    QLabel* lblOutlineWidth;
    QSpinBox* seOutlineWidth;
    QLabel* lblOutlineColor;
    TColorCombo* cmbOutlineColor;
    QCheckBox* cbWrapText;
    QToolButton* pbAlignLeft;
    QToolButton* pbAlignCenter;
    QToolButton* pbAlignRight;
    QCheckBox* cbEnabled;
    QLabel* imgSample;
    QMenu* pmVars;

private:
    void BuildControls();
    void BuildMacroMenus();
    void Connect();
    // Runs a change from a control: ignored while loading, then the preview is redrawn.
    void Edit(const std::function<void()>& change);
    void SetOffsetLimits();
    void SetPosition(TOffSetLocation position);
    void SetBorder(TBorderStyle border);
    void ShowFont();
    void EnableOutlineControls();
    void ChooseFont();
    void ChooseFontColor();

    TImageCaption* caption_ = nullptr;
    bool loading_ = false;
    QMenu* macroMenu_ = nullptr;
    QPointer<QWidget> macroTarget_;
    TDibGraphic work_;
    TDibGraphic preview_;
    bool sampleSet_ = false;
    QButtonGroup* borders_;
    QButtonGroup* positions_;
    QButtonGroup* alignments_;
};

// Adds one item per name (sorted, without duplicates) to the menu, emptied first; each types prefix + name.
void FillNameMenu(QMenu* menu, std::vector<std::string> names, const std::string& prefix,
                  const std::function<void(const std::string&)>& type);
// One item per schema of the catalogue, with its parameters and sub-parameters nested below in catalogue
// order; items with parameters below them only open their sub-menu, the others type "%xmp:" + the
// qualified name.
void FillXmpMenu(QMenu* menu, const TMacroParams* params, const std::function<void(const std::string&)>& type);

}  // namespace vx
