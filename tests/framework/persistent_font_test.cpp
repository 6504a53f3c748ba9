/*
 * Checks a font object that can be stored as a property: its defaults, the conversion between size
 * and height, and its way through binary, compressed and text model files. A small holder class
 * owns one font, and a model owns a list of holders, so the font is saved as a nested object. The
 * comparisons dereference the pointers, because they are about equal values and not about the same
 * object.
 */
#include "framework/persistent_font.h"

#include <gtest/gtest.h>

#include "framework/xom_model.h"
#include "om_fixture.h"

namespace vx::testing {
namespace {

// Owns its font from AfterConstruction to the destructor. The pointer handed out by Font stays the
// holder's property and must not be freed by a caller.
class TFontHolder : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TFontHolder() override { delete font_; }
    void AfterConstruction() override {
        TXOMObject::AfterConstruction();
        if (!font_) font_ = Construct<TPersistentFont>();
    }
    TPersistentFont* Font() const { return font_; }
    // Copies the values into the existing font instead of taking the pointer, so ownership never
    // changes hands. It needs the font to exist, so it must not run before AfterConstruction.
    void SetFont(TPersistentFont* value) { font_->Assign(value); }

private:
    TPersistentFont* font_ = nullptr;
};

class TFontModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    TFontModel() : TXOMModel(nullptr) {}
    TXOMClassOf<TFontHolder>* Items = nullptr;
    void AfterConstruction() override {
        TXOMModel::AfterConstruction();
        CreateClassOnce(Items, TFontHolder::StaticClass(), "Items", 0, this);
    }
};

const TClassInfo& TFontHolder::StaticClass() {
    // Unlike the Items list below, the font is registered with a setter, which accepts another
    // font's values.
    static const TClassInfo& info = TClassBuilder<TFontHolder>("TFontHolder", &TXOMObject::StaticClass())
                                        .Obj<TPersistentFont>("Font", &TFontHolder::Font, &TFontHolder::SetFont, true)
                                        .Register();
    return info;
}

const TClassInfo& TFontModel::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TFontModel>("TFontModel", &TXOMModel::StaticClass())
            .Obj<TXOMClass>(
                "Items", [](const TFontModel& m) { return m.Items; }, nullptr, true)
            .Register();
    return info;
}

TEST(PersistentFont, DefaultsAndTheSizeHeightRule) {
    Owned<TPersistentFont> f(Construct<TPersistentFont>());
    EXPECT_EQ(f->Size(), 8);
    // Heights are negative and four thirds of the size: 8 gives 10.67, rounded to 11.
    EXPECT_EQ(f->Height(), -11);
    EXPECT_EQ(f->Charset(), 1);
    EXPECT_EQ(f->Style(), 0u);
    EXPECT_EQ(f->Name(), "Arial");
    struct Case {
        int size, height, back;
    };
    // Both directions round halves away from zero, so a size survives its pixel height.
    for (const Case& c : {Case{7, -9, 7}, Case{28, -37, 28}, Case{22, -29, 22}, Case{18, -24, 18}, Case{1, -1, 1}}) {
        // For example, 7 gives 9.33 and so a height of -9; going back, 9 times three quarters is
        // 6.75, which rounds to 7 again.
        f->SetSize(c.size);
        EXPECT_EQ(f->Height(), c.height) << c.size;
        EXPECT_EQ(f->Size(), c.back) << c.size;
    }
    f->SetColor(clWindowText);
    EXPECT_EQ(f->ToFont().Color, clBlack);  // the system colour resolved for the canvas
}

TEST(PersistentFont, ModelFileKeepsEveryFieldAndStoresNoSize) {
    Owned<TFontModel> m(Construct<TFontModel>());
    TPersistentFont* f = m->Items->AddObject()->Font();
    f->SetName("Liberation Serif");
    f->SetSize(28);
    f->SetColor(0x123456);
    f->SetCharset(0);
    f->SetPitch(fpFixed);
    f->SetStyle(fsBold | fsStrikeOut);
    // Left at its defaults, to show that an untouched font also comes back equal.
    TPersistentFont* plain = m->Items->AddObject()->Font();

    const std::string text = m->GetAsText();
    // Only the height is written, since the size follows from it. Size 28 is stored as -37, and 37
    // times three quarters is 27.75, which reads as 28.
    EXPECT_NE(text.find("Font.Height"), std::string::npos);
    EXPECT_EQ(text.find("Font.Size"), std::string::npos);
    for (bool compressed : {false, true}) {
        TMemoryStream file;
        m->SaveModelToStream(file, compressed);
        Owned<TFontModel> back(Construct<TFontModel>());
        // The flag has to match the one used for saving. The stream is not rewound here, so
        // loading has to cope with the position that saving left.
        back->LoadModelFromStream(file, compressed);
        ASSERT_EQ(back->Items->Count(), 2);
        EXPECT_TRUE(*back->Items->GetItem(0)->Font() == *f);
        EXPECT_TRUE(*back->Items->GetItem(1)->Font() == *plain);
        EXPECT_EQ(back->Items->GetItem(0)->Font()->Size(), 28);
    }
    Owned<TFontModel> fromText(Construct<TFontModel>());
    fromText->SetAsText(text);
    ASSERT_EQ(fromText->Items->Count(), 2);
    EXPECT_TRUE(*fromText->Items->GetItem(0)->Font() == *f);

    // A copied object gets its own font with the same values.
    Owned<TXOMClass> copies(Construct<TXOMClass>(TFontHolder::StaticClass(), "c", 0, nullptr));
    auto* copy = static_cast<TFontHolder*>(m->Items->GetItem(0)->CopyTo(copies.get()));
    // Two holders sharing one font would both delete it, so the copy must have a different pointer
    // with equal values.
    EXPECT_NE(copy->Font(), f);
    EXPECT_TRUE(*copy->Font() == *f);
}

}  // namespace
}  // namespace vx::testing
