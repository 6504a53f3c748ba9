// Rotation: quarter turns of a JPEG file turn the file itself without loss; every other case turns the
// picture.
#include <sys/stat.h>

#include "framework/shell_file_operations.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/geometry_transforms.h"
#include "imaging/image_item.h"
#include "imaging/jpeg_image.h"
#include "metadata/tif_tag.h"

namespace vx {

namespace {

double NormalizeAngle(double angle) {
    if (angle == -180.0) return 180.0;
    if (angle == -90.0) return 270.0;
    if (angle == -270.0) return 90.0;
    if (angle == -360.0 || angle == 360.0) return 0.0;
    return angle;
}

// Thumbnail options of the rebuild: the first two always, the third the EXIF orientation.
constexpr int kThumbOption1 = 1, kThumbOption2 = 2, kThumbOptionExifOriented = 4;

}  // namespace

void TEffectProcessor::Rotate(TImageItem* item, bool lossless, double angle, TColor backgroundColor) {
    if (!item) return;
    angle = NormalizeAngle(angle);
    const bool quarter = angle == 90.0 || angle == 180.0 || angle == 270.0;
    if (lossless && quarter && item->IsJpegExtension()) {
        RotateLossless(item, static_cast<int>(angle));
        EffectApplied(item);
        return;
    }
    const bool wasLoaded = !item->Picture()->Empty();
    if (!wasLoaded) item->LoadImageAutoRotate(false, false);
    try {
        TRotateTransform rotate;
        rotate.Angle = angle;
        rotate.BackgroundColor = backgroundColor;
        RunTransform(item, rotate, EffectNames(efRotateFree));
    } catch (...) {
        if (!wasLoaded) item->UnloadImage();
        throw;
    }
    if (!wasLoaded) item->UnloadImage();
}

void TEffectProcessor::RotateLossless(TImageItem* item, int angle) {
    const std::string fileName = item->FileName();
    if (item->IsFileReadOnly()) {
        MetadataBeep();
        // Replacing the file by a rename would succeed where writing it may not: refuse as the write would.
        throw EFCreateError("Cannot create file \"" + fileName + "\". Permission denied");
    }
    TJPEGImage jpeg;
    jpeg.LoadFromFile(fileName);
    jpeg.LosslessTransform(angle == 90 ? loRotate90 : angle == 180 ? loRotate180 : loRotate270);
    TMemoryStream encoded;
    jpeg.SaveToStream(encoded);
    struct stat before {};
    const bool hadMode = ::stat(fileName.c_str(), &before) == 0;
    WriteFileAtomic(fileName, encoded.Bytes());
    if (hadMode) ::chmod(fileName.c_str(), before.st_mode & 07777);
    NotifyShellUpdated(fileName);
    item->RefreshFileInfo(false);

    item->Picture()->Assign(jpeg);
    if (item->Picture()->Empty()) item->Picture()->LoadFromFile(fileName);
    if (OnChange) OnChange(item);

    TOptions* options = GetOptions();
    const bool oriented = Model ? options->ThumbCreateExifOrientated : true;
    item->RelinkImageFile(fileName, true, options->ThumbSize,
                          kThumbOption1 | kThumbOption2 | (oriented ? kThumbOptionExifOriented : 0));
    item->UnloadImage();
}

}  // namespace vx
