/*
 * Checks the mapping list of a TImageMetaMappingModel in two ways: the lookup by image field, and
 * a save and load through a file, plain and compressed. Both tests hold the model in a ModelPtr
 * and fill its list with AddMapping. The round trip reads the entries back by position, so their
 * order has to survive as well.
 */
#include "metadata/meta_mapping.h"

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace vx {
namespace {

// The models come from Construct, so the pointer hands them to FreeObject where the default
// deleter would use a plain delete.
struct FreeModel {
    void operator()(TImageMetaMappingModel* m) const { FreeObject(m); }
};
using ModelPtr = std::unique_ptr<TImageMetaMappingModel, FreeModel>;

TEST(FieldMapping, FindIgnoresCaseAndTakesTheFirst) {
    ModelPtr model(Construct<TImageMetaMappingModel>(nullptr));
    ASSERT_NE(model->Mappings, nullptr);
    TImageMetaMapping* first = model->Mappings->AddMapping("UDF2", "", "ByLine");
    model->Mappings->AddMapping("UDF2", "", "ImageCredit");
    model->Mappings->AddMapping("UDF2", "", "ByLine");  // an equal mapping is added again
    EXPECT_EQ(model->Mappings->Count(), 3);
    // All three entries match, and two have equal contents, so only comparing pointers proves that
    // the earliest one is returned.
    EXPECT_EQ(model->Mappings->FindByImageField("udf2"), first);
    EXPECT_EQ(model->Mappings->FindByImageField("ImageName"), nullptr);
}

TEST(FieldMapping, ModelFileRoundTrip) {
    vx::testing::TempDir dir;
    ModelPtr a(Construct<TImageMetaMappingModel>(nullptr));
    a->Mappings->AddMapping("ImageDescription", "http://purl.org/dc/elements/1.1/", "dc:description");
    a->Mappings->AddMapping("25", "", "Keywords");
    const std::string file = dir.file("mapping.model");
    // Both passes use the same path, so the compressed save also has to replace the plain file.
    for (bool compressed : {false, true}) {
        a->SaveModelToFile(file, compressed);
        ASSERT_TRUE(a->LastSaveError().empty()) << a->LastSaveError();
        ModelPtr b(Construct<TImageMetaMappingModel>(nullptr));
        b->LoadModelFromFile(file, compressed);
        ASSERT_EQ(b->Mappings->Count(), 2);
        EXPECT_EQ(b->Mappings->GetItem(0)->ImageField(), "ImageDescription");
        EXPECT_EQ(b->Mappings->GetItem(0)->NameSpace(), "http://purl.org/dc/elements/1.1/");
        EXPECT_EQ(b->Mappings->GetItem(0)->MetaField(), "dc:description");
        EXPECT_EQ(b->Mappings->GetItem(1)->ImageField(), "25");
        EXPECT_EQ(b->Mappings->GetItem(1)->NameSpace(), "");
        EXPECT_EQ(b->Mappings->GetItem(1)->MetaField(), "Keywords");
    }
}

}  // namespace
}  // namespace vx
