// Fuzzes the schema catalogue file: the bytes as a model file of the parameter model, plain and deflated,
// then every loaded parameter's display and sort texts.
#include <cstddef>
#include <cstdint>

#include "metadata/macro_params.h"

namespace {

void Touch(const vx::TMacroParams* list, int depth) {
    if (depth > 64) return;
    for (int i = 0; i < list->Count(); ++i) {
        const vx::TMacroParam* p = list->GetItem(i);
        p->GetDisplayText();
        p->GetSortText();
        (void)p->IsEmpty();
        Touch(p->SubParams(), depth + 1);
        Touch(p->CustomParams(), depth + 1);
        Touch(p->ArrayContent(), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* model = vx::Construct<vx::TMacroParamModel>(nullptr);
    for (bool compressed : {false, true}) {
        try {
            vx::TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
            model->LoadModelFromStream(in, compressed);
            Touch(model->Params, 0);
            vx::TMemoryStream out;
            model->SaveModelToStream(out, false);
        } catch (const vx::Exception&) {
        }
    }
    vx::FreeObject(model);
    return 0;
}
