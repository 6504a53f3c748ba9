// Fuzzes the stored signature caption: a caption model's text read as the main window reads its "Caption"
// setting, then every caption drawn on a small picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gui_fuzz.h"
#include "imaging/captions.h"
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::fuzzing::EnsureGui("caption_model");
    vx::fuzzing::CapPictureSize();
    auto* model = vx::Construct<vx::TImageCaptionModel>();
    try {
        model->SetAsText(std::string(reinterpret_cast<const char*>(data), size));
        for (int i = 0; i < model->Captions()->Count(); ++i) {
            vx::TBitmap picture;
            picture.NewImage(24, 16, vx::ifTrueColor);
            try {
                model->Captions()->GetItem(i)->Draw(&picture);
            } catch (const vx::Exception&) {
            }
        }
    } catch (const vx::Exception&) {
    }
    vx::FreeObject(model);
    return 0;
}
