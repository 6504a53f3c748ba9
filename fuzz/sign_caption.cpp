// The stored signature caption (setting "Caption") is a caption model's text the user can edit: reading it
// must never crash, and whatever it takes must write back as text that reads again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/sign_caption.h"
#include "imaging/captions.h"
#include "platform/persist/object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vx::TImageCaption* caption = vx::Construct<vx::TImageCaption>();
    vx::MakeBuiltInSignCaption(*caption);
    try {
        if (vx::ReadSignCaption(text, *caption)) {
            const std::string again = vx::SignCaptionModelText(*caption);
            if (!vx::ReadSignCaption(again, *caption)) __builtin_trap();
        }
    } catch (const vx::Exception&) {
    }
    vx::FreeObject(caption);
    return 0;
}
