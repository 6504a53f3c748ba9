/*
 * Runs a modal file-open dialog that shows a preview of the selected picture beside the file list.
 * The preview panel belongs to the component, not to the dialog: Execute lends it to a dialog on
 * the stack, and takes it back before that dialog is destroyed. While the dialog runs, each change
 * of selection loads the file, hands a copy to the preview widget and switches the caption and the
 * preview button to match. Errors from loading or painting end as a text on the panel, and a
 * button or a double click opens the picture at full size. The end of the file computes a size
 * setting from the screen, which must be initialised before it is read.
 */
#include "app/open_picture_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "framework/ui/ui_services.h"
#include "imaging/image_item.h"
#include "platform/graphics/dib_graphic.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/numeric.h"
#include "platform/ui/picture_image.h"

namespace vx {

namespace {

constexpr char kNone[] = "(None)";
constexpr char kPictureCaption[] = "Picture:";
constexpr char kInvalidImage[] = "Invalid image";

// Screen sizes without a screen (headless starts).
constexpr int kFallbackWidth = 1024;
constexpr int kFallbackHeight = 768;

// Stays 0 until InitPreviewSize has run.
int gPreviewSize = 0;

// Lets a unique_ptr release the item through FreeObject instead of delete, also when loading
// throws.
struct ItemDeleter {
    void operator()(TImageItem* item) const { FreeObject(item); }
};

// A picture that may be opened: a regular file whose attributes can be read. A FIFO or a device would
// block the window while the preview reads it.
bool IsPreviewableFile(const std::string& fileName) {
    // The error_code overload reports a missing or unreadable path through ec instead of throwing.
    // Directories, which the dialog also reports as the current entry, give false.
    std::error_code ec;
    return !fileName.empty() && std::filesystem::is_regular_file(fileName, ec) && !ec;
}

QSize AvailableScreenSize() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry().size();
    return {kFallbackWidth, kFallbackHeight};
}

}  // namespace

// ---- TSilentPaintPanel ----

TSilentPaintPanel::TSilentPaintPanel(QWidget* parent) : QFrame(parent) {
    // Inner bevel raised, outer lowered.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setMidLineWidth(1);
}

void TSilentPaintPanel::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

// Qt event handlers must not let exceptions escape into the event loop, so they end here. The
// callback runs first and drops the picture; the next paint of the preview then returns early and
// the same error does not repeat. The text set afterwards shows through the empty preview.
void TSilentPaintPanel::PaintSafely(const std::function<void()>& paint) {
    try {
        paint();
    } catch (...) {
        if (OnPaintFailed) OnPaintFailed();
        caption_ = QString::fromLatin1(kInvalidImage);
        update();
    }
}

void TSilentPaintPanel::paintEvent(QPaintEvent* event) {
    PaintSafely([&] {
        QFrame::paintEvent(event);
        if (caption_.isEmpty()) return;
        QPainter p(this);
        p.drawText(contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, caption_);
    });
}

// ---- TPreviewImage ----

TPreviewImage::TPreviewImage(TSilentPaintPanel* panel) : QWidget(panel), panel_(panel) {
    setAttribute(Qt::WA_TranslucentBackground);  // the panel's text shows where no picture is
}

void TPreviewImage::SetPicture(std::unique_ptr<TGraphic> picture) {
    picture_ = std::move(picture);
    // Discards the image converted from the former picture; the next paint converts the new one.
    shown_ = QImage();
    update();
}

void TPreviewImage::paintEvent(QPaintEvent*) {
    if (!picture_) return;
    panel_->PaintSafely([&] {
        // Converted here rather than in SetPicture, so a failing conversion is caught by the
        // panel. The result is kept, and later repaints only scale it.
        if (shown_.isNull()) shown_ = PictureToImage(*picture_);
        if (shown_.isNull()) return;
        // Proportional, stretched (also enlarged) and centred.
        const QSize fitted = shown_.size().scaled(size(), Qt::KeepAspectRatio);
        // Half of the unused space goes on each side: a 400x200 picture in a 100x100 control is
        // fitted to 100x50 and drawn at (0, 25).
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, shown_);
    });
}

void TPreviewImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnDoubleClick) OnDoubleClick();
}

// ---- TzqOpenPictureDialog ----

const TClassInfo& TzqOpenPictureDialog::StaticClass() {
    using D = TzqOpenPictureDialog;
    static const TClassInfo& info = TClassBuilder<D>("TzqOpenPictureDialog", &TComponent::StaticClass())
                                        .Str("Filter", &D::Filter, &D::SetFilter)
                                        .StoredIf(&D::FilterStored)
                                        .Register();
    return info;
}

TzqOpenPictureDialog::TzqOpenPictureDialog(TComponent* owner)
    : TComponent(owner), filter_(GraphicFilter()), panelHolder_(std::make_unique<QFrame>()) {
    // The holder is a frame that is never shown. The panel's children are freed with the panel, so
    // the raw pointers to them stay valid as long as the component keeps it.
    PicturePanel = new QFrame(panelHolder_.get());
    PicturePanel->setObjectName("PicturePanel");
    PicturePanel->setGeometry(204, 5, 169, 200);
    PicturePanel->setFixedSize(169, 200);
    PicturePanel->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(PicturePanel);
    layout->setContentsMargins(6, 6, 6, 6);  // border width 6
    layout->setSpacing(0);

    PictureLabel = new QLabel(PicturePanel);
    PictureLabel->setObjectName("PictureLabel");
    PictureLabel->setFixedHeight(23);
    PictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(PictureLabel);

    PaintPanel = new TSilentPaintPanel(PicturePanel);
    PaintPanel->setObjectName("PaintPanel");
    layout->addWidget(PaintPanel, 1);
    auto* paintLayout = new QVBoxLayout(PaintPanel);
    paintLayout->setContentsMargins(2, 2, 2, 2);
    PaintBox = new TPreviewImage(PaintPanel);
    PaintBox->setObjectName("PaintBox");
    paintLayout->addWidget(PaintBox);
    // Leaves the caption alone, because PaintSafely writes the error text right after this call.
    PaintPanel->OnPaintFailed = [this] {
        PaintBox->Clear();
        PreviewButton->setEnabled(false);
    };
    PaintBox->OnDoubleClick = [this] { ShowPreviewForm(); };

    // Not added to the layout: the button lies over the label's strip and is placed by hand, again
    // in DoShow once a dialog is there.
    PreviewButton = new QToolButton(PicturePanel);
    PreviewButton->setObjectName("PreviewButton");
    PreviewButton->setGeometry(77, 1, 23, 22);
    PreviewButton->setEnabled(false);
    PreviewButton->setAutoRaise(true);
    PreviewButton->setToolTip("Preview");
    // If the glyph resource is empty or cannot be decoded, the button shows three dots instead.
    TMemoryStream glyph;
    LoadResourceToStream("ZQPREVIEWGLYPH", "BITMAP", &glyph);
    QPixmap glyphPixmap;
    if (glyph.Size() > 0 && glyphPixmap.loadFromData(glyph.Memory(), static_cast<uint>(glyph.Size())))
        PreviewButton->setIcon(QIcon(glyphPixmap));
    else
        PreviewButton->setText("...");
    PreviewButton->raise();
    QObject::connect(PreviewButton, &QToolButton::clicked, PreviewButton, [this] { ShowPreviewForm(); });
    // Must come last, since it touches the label, the button and both preview widgets.
    ShowNoPicture();
}

TzqOpenPictureDialog::~TzqOpenPictureDialog() {
    // The running dialog (if any) must not free the panel it borrowed.
    if (PicturePanel->parent() != panelHolder_.get()) PicturePanel->setParent(panelHolder_.get());
}

bool TzqOpenPictureDialog::FilterStored() const {
    // The default filter counts as not stored; only one that differs from the current list of
    // formats does.
    return filter_ != GraphicFilter();
}

// When the dialog is cancelled, Files and FileName keep their former values. A FileName set
// beforehand is preselected.
bool TzqOpenPictureDialog::Execute(QWidget* parent) {
    QFileDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // the preview needs our own layout
    dialog.setFileMode(AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!filter_.empty()) dialog.setNameFilters(QString::fromStdString(filter_).split(QStringLiteral(";;")));
    if (!InitialDir.empty()) dialog.setDirectory(QString::fromStdString(InitialDir));
    if (!Title.empty()) dialog.setWindowTitle(QString::fromStdString(Title));
    if (!FileName.empty()) dialog.selectFile(QString::fromStdString(FileName));
    // Must be set before DoShow, which places the panel in this dialog.
    dialog_ = &dialog;
    // Read once, so that the cleanup matches the setup even if the property changes while the
    // dialog runs.
    const bool withPreview = !OldStyleDialog;
    if (withPreview) {
        QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                         [this](const QString& path) { DoSelectionChange(path.toStdString()); });
        DoShow();
    }
    // The panel goes back into the component's keeping however the dialog ends, so it never dies with it.
    struct Restore {
        // Declared after the dialog and therefore destroyed before it, on every return and on an
        // exception: the panel has left by the time the dialog deletes its children.
        TzqOpenPictureDialog* self;
        bool preview;
        ~Restore() {
            if (preview) self->DoClose();
            self->dialog_ = nullptr;
        }
    } restore{this, withPreview};
    const int result = UIServices().ExecModal(dialog);
    if (result != QDialog::Accepted) return false;
    Files.clear();
    for (const QString& f : dialog.selectedFiles()) Files.push_back(f.toStdString());
    if (Files.empty()) return false;
    FileName = Files.front();
    return true;
}

void TzqOpenPictureDialog::DoShow() {
    if (dialog_) {
        // To the right of the standard controls, 4 pixels below the top.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog_->layout())) {
            const int rows = std::max(grid->rowCount(), 1);
            // The column index equals the present column count, which appends a new column; the
            // panel spans all rows there.
            grid->addWidget(PicturePanel, 0, grid->columnCount(), rows, 1, Qt::AlignTop);
            PicturePanel->setContentsMargins(0, 4, 0, 0);
        } else {
            PicturePanel->setParent(dialog_);
            PicturePanel->move(dialog_->width() - PicturePanel->width(), 4);
        }
        PicturePanel->show();
    }
    // The preview button sits at the paint panel's right edge, 2 pixels in.
    const QRect paint = PaintPanel->geometry();
    // QRect::right() is the last column inside, hence the + 1. With a paint panel from x = 6 to
    // 162 and a button 23 wide, the button goes to 138 and covers 138 to 160, leaving two columns
    // free.
    PreviewButton->move(paint.right() - PreviewButton->width() - 2 + 1, 1);
    PreviewButton->raise();
    // Forgets the file of an earlier run, so that selecting it again loads it again.
    lastPreviewed_.clear();
    ShowNoPicture();
}

void TzqOpenPictureDialog::DoClose() {
    QToolTip::hideText();
    PicturePanel->hide();
    PicturePanel->setParent(panelHolder_.get());
}

void TzqOpenPictureDialog::ShowNoPicture() {
    PictureLabel->setText(kPictureCaption);
    PreviewButton->setEnabled(false);
    PaintBox->Clear();
    PaintPanel->SetCaption(kNone);
}

void TzqOpenPictureDialog::DoSelectionChange(const std::string& fileName) {
    if (fileName == lastPreviewed_) return;
    // Recorded before loading, so a file that fails is not tried again when the same selection is
    // reported twice. The name also becomes the title of the full-size window.
    lastPreviewed_ = fileName;
    bool shown = false;
    if (IsPreviewableFile(fileName)) {
        try {
            std::unique_ptr<TImageItem, ItemDeleter> item(Construct<TImageItem>());
            item->SetFileName(fileName);
            item->LoadImageAutoRotate(true, true);
            // Loading never raises: a file it could not read comes back as the placeholder picture.
            const TDibGraphic* picture = item->Picture();
            if (!item->IsPlaceholder() && picture && !picture->Empty()) {
                // The item and its picture die at the end of this block, so the preview gets its
                // own copy.
                auto copy = std::make_unique<TDibGraphic>();
                copy->Assign(*picture);
                // Read before the move, which leaves copy null.
                const int width = copy->Width(), height = copy->Height();
                PaintBox->SetPicture(std::move(copy));
                PictureLabel->setText(QString::asprintf(" (%dx%d)", width, height));
                PreviewButton->setEnabled(true);
                PaintPanel->SetCaption(QString());
                // Set only after every step has succeeded; an exception halfway leaves it false,
                // and ShowNoPicture resets whatever was already changed.
                shown = true;
            }
        } catch (...) {
            shown = false;  // a preview error is never a message
        }
    }
    if (!shown) ShowNoPicture();
}

void TzqOpenPictureDialog::ShowPreviewForm() {
    // Converts the picture itself, because the preview's own image is null until its first paint.
    // Without a picture, or when the conversion fails, nothing opens.
    const TGraphic* picture = PaintBox->Picture();
    if (!picture || picture->Empty()) return;
    QImage image;
    try {
        image = PictureToImage(*picture);
    } catch (...) {
        return;
    }
    QDialog form(dialog_ ? static_cast<QWidget*>(dialog_) : QApplication::activeWindow());
    form.setObjectName("PreviewForm");
    form.setWindowFlags(Qt::Tool | Qt::WindowCloseButtonHint);
    form.setWindowTitle(QString::fromStdString(lastPreviewed_));
    auto* outer = new QVBoxLayout(&form);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(&form);
    panel->setObjectName("Panel1");
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    outer->addWidget(panel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    auto* label = new QLabel(panel);
    label->setObjectName("Image1");
    label->setPixmap(QPixmap::fromImage(image));
    label->setFixedSize(image.size());
    // The picture at full size, but never beyond the screen: a scroll area shows the rest.
    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(label);
    scroll->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(scroll);
    const QSize avail = AvailableScreenSize();
    // The 10 pixels are the layout's margin of 5 on both sides. An 800x600 picture asks for
    // 810x610; a 2000x1500 one on an available area of 1024x768 is cut to that area and scrolls.
    const QSize wanted = image.size() + QSize(10, 10);
    form.resize(std::min(wanted.width(), avail.width()), std::min(wanted.height(), avail.height()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    UIServices().ExecModal(form);  // Escape closes it
}

// ---- "PreviewSize" ----

int PreviewSizeDefault(int screenWidth, int screenHeight) {
    // With 1024x768 the smaller side is 768: 384 minus Round(38.4) = 38 gives 346.
    const int s = screenWidth <= screenHeight ? screenWidth : screenHeight;
    return s / 2 - static_cast<int>(Round(s * 5 / 100.0));
}

void InitPreviewSize() {
    // Uses the whole screen, unlike the full-size window, which keeps to the available area. The
    // computed value is only the default passed to the settings read.
    int width = kFallbackWidth, height = kFallbackHeight;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        width = screen->size().width();
        height = screen->size().height();
    }
    gPreviewSize = ReadRegistryInteger("", "PreviewSize", PreviewSizeDefault(width, height));
}

int PreviewSize() {
    return gPreviewSize;
}

}  // namespace vx
