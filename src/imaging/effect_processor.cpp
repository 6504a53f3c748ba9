/*
 * Runs picture operations on an item and keeps undo steps as TIFF files. An operation stores the
 * picture as it stands through BeginEffect, changes it in place and then reports through
 * EffectApplied. BeginEffect first drops the steps after HistoryIndex, so the step list, that
 * index and the numbered files stay in line. Resize works out and checks its target before it
 * stores a step. A counted unit at the end holds default resize settings and a conversion lock for
 * the whole process.
 */
#include "imaging/effect_processor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/common_strings.h"
#include "framework/file_functions.h"
#include "framework/public_unit.h"
#include "framework/variant_functions.h"
#include "imaging/convolution_transform.h"
#include "imaging/effect_objects.h"
#include "imaging/geometry_transforms.h"
#include "imaging/histogram.h"
#include "imaging/image_item.h"
#include "imaging/resize_transform.h"
#include "platform/codecs/tiff_graphic.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/numeric.h"

namespace vx {

// Resize replaces each carriage return with a newline before it shows this text.
const char* const kResizeQuantizeNotice =
    "When converting to 16 or 256 colors it is\rrecommended to use the Format Conversion operation\ras the "
    "Resize operation will not perform color\rquantization.";

namespace {

void FreeOptions(TOptions* options) {
    // The deleter of options_: the object was made by Construct and has to go through FreeObject,
    // not a plain delete.
    FreeObject(options);
}

// History files hold the user's pictures: a model's folder serves only when it is the user's own and
// nobody else may write into it.
bool IsPrivateFolder(const std::string& folder) {
    // A link is followed, so the folder it leads to is the one judged. Mode 0755 passes, 0775 does
    // not.
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void WriteNewPrivateFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // O_EXCL makes the call fail if the name exists, even as a link, so no file is ever
    // overwritten; 0600 keeps other users from reading it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        // One write may take fewer bytes than asked for, so the loop goes on from what is done and
        // repeats a call that a signal broke off.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, since close and unlink may change errno. The half-written file is
            // removed, which also frees its name.
            const int err = errno;
            ::close(fd);
            ::unlink(path.c_str());
            throw EWriteError("Cannot write file \"" + path + "\". " + std::strerror(err));
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

// 64 bits wide, so a target too large for a picture reaches CheckTarget undistorted.
struct TTarget {
    int64_t Width = 0;
    int64_t Height = 0;
};

// The proportional target of one picture side fitted, ratios in extended precision.
TTarget ProportionalTarget(int pw, int ph, const TResizeSettings& s) {
    using X = long double;
    // Both sides must be above 0, as each divides the other; Resize leaves earlier for an empty
    // picture.
    const X w = pw, h = ph;
    TTarget t;
    switch (s.ProportionalSetting) {
        case rsWidth:
            // 4000x3000 to width 800 gives 800x600. If MaintainRatio is set and the height limit
            // is 500, the height leads instead: 667x500. Without it the height limit is ignored.
            t = {s.Width, Round(h / w * s.Width)};
            if (s.MaintainRatio && t.Height > s.Height) t = {Round(w / h * s.Height), s.Height};
            break;
        case rsHeight:
            t = {Round(w * s.Height / h), s.Height};
            if (s.MaintainRatio && t.Width > s.Width) t = {s.Width, Round(h / w * s.Width)};
            break;
        default:
            // The longer side leads, and a square picture goes by its height. 3000x4000 with
            // height 800 gives 600x800.
            if (pw > ph)
                t = {s.Width, Round(h / w * s.Width)};
            else
                t = {Round(w / h * s.Height), s.Height};
            break;
    }
    return t;
}

// Refused before anything is stored: a side below 1 (no picture) or beyond what a picture may hold.
void CheckTarget(const TTarget& t) {
    // Very flat pictures get here by rounding: 10000x1 to width 100 gives a height of 0.01,
    // rounded to 0.
    if (t.Width < 1 || t.Height < 1) throw EEnvisionError("Destination graphic too small");
    // The sides are tested first, so the product of two values below 2^31 cannot overflow 64 bits.
    if (t.Width > INT32_MAX || t.Height > INT32_MAX || uint64_t(t.Width) * uint64_t(t.Height) > MaxPicturePixels())
        throw EEnvisionError("Destination graphic too large");
}

}  // namespace

// ---- construction and options

TEffectProcessor::TEffectProcessor(TOptionsSource* model, bool keepHistory)
    : HistoryPrefix(NewGuidString()), Model(model), KeepHistory(keepHistory), options_(nullptr, &FreeOptions) {
    std::string folder;
    if (Model) {
        // A model's temporary place holds the undo files only when it is private to the user.
        const std::string loc = GetOptions()->TempLoc;
        if (IsPrivateFolder(loc)) folder = loc;
    }
    // Without a model, or with a folder that failed the test, the general temporary folder is
    // used.
    TempFolder = folder.empty() ? GetTempFolder() : IncludeTrailingPathDelimiter(folder);
    history_ = Construct<TImageItems>("History", 0, nullptr);
}

TEffectProcessor::~TEffectProcessor() {
    try {
        // Deletes the step files while the list still knows their names, so it must come before
        // the list is freed. An exception leaving a destructor would end the program, hence the
        // empty catch.
        TruncateHistory(0);
    } catch (...) {
    }
    FreeObject(history_);
}

TOptions* TEffectProcessor::GetOptions() {
    if (Model)
        if (TOptions* options = Model->ModelOptions()) return options;
    // Made on first need: frames and captions make several processors per picture.
    if (!options_) options_.reset(Construct<TOptions>());
    return options_.get();
}

// ---- history

std::string TEffectProcessor::HistoryFileName(int index) const {
    // The prefix is a new GUID per processor, so several processors can share a folder; step 3
    // ends in "3.tif".
    return IncludeTrailingPathDelimiter(TempFolder) + HistoryPrefix + std::to_string(index) + ".tif";
}

void TEffectProcessor::BeginEffect(const TDibGraphic& picture, const std::string& name) {
    // After an undo the later steps are void. With HistoryIndex 2 and steps 0 to 4, steps 3 and 4
    // go and the new one becomes 3. Their files must go first, as a step file is never written
    // over an existing one.
    TruncateHistory(HistoryIndex + 1);
    StoreHistoryStep(picture, name);
}

TImageItem* TEffectProcessor::StoreHistoryStep(const TDibGraphic& picture, const std::string& name) {
    if (!KeepHistory) return nullptr;
    // One TIFF object serves all steps and is cleared after each, on failure too, so it holds no
    // picture in between. LZW loses nothing.
    if (!historyPicture_) {
        historyPicture_ = std::make_unique<TTiffGraphic>();
        historyPicture_->Compression = tcLZW;
    }
    historyPicture_->Assign(picture);
    if (historyPicture_->Empty()) return nullptr;
    TImageItem* step = nullptr;
    try {
        const int index = HistoryIndex + 1;
        TMemoryStream encoded;
        // Encoded in memory first, so a failure in the encoder leaves no file behind.
        historyPicture_->SaveToStream(encoded);
        const std::string fileName = HistoryFileName(index);
        WriteNewPrivateFile(fileName, encoded.Bytes());
        step = index < history_->Count() ? history_->GetItem(index) : history_->AddObject();
        step->SetFileName(fileName);
        step->SetImageName(name);
        // Moved last: if encoding or writing throws, the index still points to the previous step.
        HistoryIndex = index;
    } catch (...) {
        historyPicture_->Clear();
        throw;
    }
    historyPicture_->Clear();
    return step;
}

void TEffectProcessor::TruncateHistory(int from) {
    if (from < 0) from = 0;
    // Runs from the end down, so the indexes still to visit hold even when a freed step leaves the
    // list.
    for (int i = history_->Count() - 1; i >= from; --i) {
        TImageItem* step = history_->GetItem(i);
        if (!step->FileName().empty()) ::unlink(step->FileName().c_str());
        FreeObject(step);
    }
    // TruncateHistory(0) leaves -1, which means no step, and the next one stored gets index 0.
    HistoryIndex = from - 1;
}

// ---- the protocol

void TEffectProcessor::EffectApplied(TImageItem* item) {
    if (OnEffectApplied) OnEffectApplied(item);
}

// The item must not be null; the callers test it. Apply changes the picture in place, so the step
// is stored before it. If Apply throws, the listener is not called.
void TEffectProcessor::RunTransform(TImageItem* item, TImageTransform& transform, const std::string& name) {
    TDibGraphic& picture = *item->Picture();
    BeginEffect(picture, name);
    transform.OnProgress = OnProgress;
    transform.Apply(picture);
    EffectApplied(item);
}

// ---- resize

void TEffectProcessor::Resize(TImageItem* item, TResizeSettings* settings) {
    if (!item || !settings) return;
    TResizeSettings& s = *settings;
    // Two zeros mean no size was chosen: nothing is stored and nothing reported.
    if (s.Width == 0 && s.Height == 0) return;
    TDibGraphic& picture = *item->Picture();
    // Nothing to scale, and no ratio to take.
    if (picture.Empty()) return;
    const int pw = picture.Width();
    const int ph = picture.Height();
    if (s.Width == -1) s.Width = 480;
    // -2 stands for the picture's own side. In proportional mode it also sets the other limit to
    // the same value, so the two form a square box.
    if (s.Width == -2) {
        s.Width = pw;
        if (s.Proportional) s.Height = pw;
    }
    if (s.Height == -1) s.Height = 480;
    if (s.Height == -2) {
        s.Height = ph;
        if (s.Proportional) s.Width = ph;
    }

    // Fits the picture into the box by way of a proportional copy, which leaves the caller's mode
    // untouched. 3000x2000 into 600x300 first gives 600x400, which is too high, and so ends as
    // 450x300.
    if (!s.Proportional && s.MaintainRatio) {
        auto* fitted = Construct<TResizeSettings>();
        try {
            fitted->AssignFrom(&s);
            fitted->Proportional = true;
            fitted->ProportionalSetting = pw > ph ? rsWidth : rsHeight;
            // A size the inner resize refuses stores no step here either.
            CheckTarget(ProportionalTarget(pw, ph, *fitted));
            BeginEffect(picture, EffectNames(efResize));
            // It keeps no history, so the step stored above is the only one. The copy is
            // proportional, so the inner call cannot enter this branch again.
            TEffectProcessor inner(Model, false);
            inner.Resize(item, fitted);
        } catch (...) {
            FreeObject(fitted);
            throw;
        }
        FreeObject(fitted);
        return;
    }

    const TTarget t = s.Proportional ? ProportionalTarget(pw, ph, s) : TTarget{s.Width, s.Height};
    CheckTarget(t);

    BeginEffect(picture, EffectNames(efResize));
    // Small means fitting in both directions: 800x600 with target 1000x500 is still resized,
    // because 600 exceeds 500.
    if (!s.EnlargeSmallImages && pw <= t.Width && ph <= t.Height) return;

    TResizeTransform transform;
    transform.OnProgress = OnProgress;
    transform.Width = static_cast<int>(t.Width);
    transform.Height = static_cast<int>(t.Height);
    transform.Interpolate = s.Interpolated;
    // The filter and the colour format count only when interpolating; otherwise a different
    // s.Format is ignored.
    if (s.Interpolated) {
        transform.Filter = s.Filter;
        if (s.Format != picture.ImageFormat()) {
            transform.ChangeFormat = true;
            transform.ImageFormat = s.Format;
            if (s.Format == ifColor16 || s.Format == ifColor256) {
                std::string text = kResizeQuantizeNotice;
                for (char& c : text)
                    if (c == '\r') c = '\n';
                ShowVariantMessage(Variant(text), {mbOK}, mtInformation);
            }
        }
    }
    transform.Apply(picture);
    EffectApplied(item);
}

// ---- sharpen, flip, crop

void TEffectProcessor::Sharpen(TImageItem* item, uint8_t amount) {
    if (!item) return;
    TSharpenTransform transform;
    transform.Amount = amount;
    RunTransform(item, transform, EffectNames(efSharpen));
}

void TEffectProcessor::Flip(TImageItem* item, bool horizontal, bool vertical) {
    if (!item) return;
    TDibGraphic& picture = *item->Picture();
    // Both directions in one call make one step, which carries the horizontal name.
    BeginEffect(picture, EffectNames(horizontal ? efFlipHorizontal : efFlipVertical));
    if (horizontal) {
        TFlipHorizontalTransform flip;
        flip.OnProgress = OnProgress;
        flip.Apply(picture);
    }
    if (vertical) {
        TFlipVerticalTransform flip;
        flip.OnProgress = OnProgress;
        flip.Apply(picture);
    }
    EffectApplied(item);
}

void TEffectProcessor::Crop(TImageItem* item, const TRect& rect) {
    if (!item) return;
    TCropTransform crop;
    crop.Absolute = true;
    crop.Top = rect.Top;
    crop.Left = rect.Left;
    crop.Bottom = rect.Bottom;
    crop.Right = rect.Right;
    RunTransform(item, crop, EffectNames(efCrop));
}

TColor TEffectProcessor::DominantColor(const TGraphic& picture) {
    return DominantColorOf(picture);
}

// ---- the unit

namespace {
struct TProcessorUnit {
    // Counts starts not yet matched by an end; the other two members exist only while it is above
    // 0.
    int count = 0;
    TResizeSettings* defaults = nullptr;
    std::unique_ptr<std::mutex> lmxLock;
};
TProcessorUnit& Unit() {
    static TProcessorUnit unit;
    return unit;
}
}  // namespace

void InitEffectProcessor() {
    std::lock_guard guard(UnitInitLock());
    TProcessorUnit& u = Unit();
    // Only the first start builds; later ones just raise the count, and each needs its own
    // DoneEffectProcessor.
    if (u.count++ > 0) return;
    u.defaults = Construct<TResizeSettings>();
    u.lmxLock = std::make_unique<std::mutex>();
}

void DoneEffectProcessor() {
    std::lock_guard guard(UnitInitLock());
    TProcessorUnit& u = Unit();
    // An end without a start is ignored, and only the last one frees the members.
    if (u.count == 0 || --u.count > 0) return;
    FreeAndNil(u.defaults);
    u.lmxLock.reset();
}

TResizeSettings* DefaultResizeSettings() {
    // Null outside a started unit. The unit keeps ownership, so callers must not free it.
    return Unit().defaults;
}

std::mutex& LmxLock() {
    // Conversions outside a started unit (tests of single transforms) still serialise.
    static std::mutex fallback;
    // The unit's mutex is destroyed by the last DoneEffectProcessor, so it must be released and no
    // longer referred to by then.
    TProcessorUnit& u = Unit();
    return u.lmxLock ? *u.lmxLock : fallback;
}

}  // namespace vx
