#pragma once
// The file-open dialog with a picture preview beside the file list. The preview loads the selected file
// through an image item, so every format the program reads is previewed, turned by its EXIF orientation
// when the settings say so. Preview failures never become messages.
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/graphic.h"
#include "platform/persist/object.h"

namespace vx {

// A panel whose painting catches every error; after one it shows "Invalid image".
class TSilentPaintPanel : public QFrame {
public:
    explicit TSilentPaintPanel(QWidget* parent = nullptr);
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    // Runs a paint step of the panel or of a control on it; an error drops the picture and shows the text.
    void PaintSafely(const std::function<void()>& paint);
    std::function<void()> OnPaintFailed;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
};

// The preview image: the picture stretched proportionally and centred in the control.
class TPreviewImage : public QWidget {
public:
    TPreviewImage(TSilentPaintPanel* panel);
    void SetPicture(std::unique_ptr<TGraphic> picture);
    void Clear() { SetPicture(nullptr); }
    const TGraphic* Picture() const { return picture_.get(); }
    // The picture as shown (converted on first paint); null before that or without a picture.
    const QImage& Shown() const { return shown_; }
    std::function<void()> OnDoubleClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TSilentPaintPanel* panel_;
    std::unique_ptr<TGraphic> picture_;
    QImage shown_;
};

class TzqOpenPictureDialog : public TComponent {
public:
    VX_CLASS_INFO()
    explicit TzqOpenPictureDialog(TComponent* owner = nullptr);
    ~TzqOpenPictureDialog() override;

    // Qt's filter form ("All pictures (*.jpg *.JPG ...);;..."); by default every registered format.
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    bool FilterStored() const;
    bool AllowMultiSelect = false;
    // Without the preview (the platform's old-style dialog).
    bool OldStyleDialog = false;
    std::string InitialDir;
    std::string Title;
    // The chosen file, and all of them with multiple selection.
    std::string FileName;
    std::vector<std::string> Files;

    // Runs the dialog modally through the UI services; true when files were chosen.
    bool Execute(QWidget* parent = nullptr);
    // The running dialog (during Execute), for scripted answers.
    QFileDialog* Dialog() const { return dialog_; }

    // The dialog's handlers.
    void DoShow();
    void DoClose();
    void DoSelectionChange(const std::string& fileName);
    void ShowPreviewForm();
    const std::string& LastPreviewed() const { return lastPreviewed_; }

    QFrame* PicturePanel;
    QLabel* PictureLabel;
    QToolButton* PreviewButton;
    TSilentPaintPanel* PaintPanel;
    TPreviewImage* PaintBox;

private:
    void ShowNoPicture();

    std::string filter_;
    std::string lastPreviewed_;
    QPointer<QFileDialog> dialog_;
    std::unique_ptr<QFrame> panelHolder_;  // owns the panel while no dialog shows it
};

// The root setting "PreviewSize" (nothing in the program reads it): s div 2 - Round(s * 5 / 100) of the
// screen's smaller side s, as its default.
int PreviewSizeDefault(int screenWidth, int screenHeight);
void InitPreviewSize();
int PreviewSize();

}  // namespace vx
