// Collections of image items, galleries and the image model.
#include "imaging/image_collections.h"

#include <fstream>

#include "imaging/html_template.h"
#include "imaging/image_item_fixture.h"
#include "imaging/options.h"
#include "platform/codecs/png_graphic.h"

namespace vx {
namespace {

using testing::ImageItemTest;

// Deleter for unique_ptr: objects made with Construct are released through FreeObject instead of a
// plain delete.
struct Freed {
    void operator()(TObject* o) const { FreeObject(o); }
};

// The new collection belongs to the list, so the returned pointer must not be freed. Items are
// numbered from 0, as in "/p/a0.jpg" and "/p/a1.jpg"; the paths are only names, and no files are
// made for them.
TImageCollection* AddCollection(TImageCollections& list, const std::string& name, int items, bool upToParent = false) {
    TImageCollection* c = list.AddObject();
    c->CollectionName = name;
    c->UpToParentEntry = upToParent;
    for (int i = 0; i < items; ++i) c->Items()->AddObject()->SetFileName("/p/" + name + std::to_string(i) + ".jpg");
    return c;
}

TEST_F(ImageItemTest, CollectionCountsAndLocks) {
    std::unique_ptr<TImageCollection, Freed> root(Construct<TImageCollection>());
    for (int i = 0; i < 3; ++i) root->Items()->AddObject();
    TImageCollection* a = AddCollection(*root->SubFolders(), "a", 2);
    AddCollection(*root->SubFolders(), "b", 4);
    AddCollection(*root->SubFolders(), "..", 0, true);
    TImageCollection* deep = AddCollection(*a->SubFolders(), "deep", 0);
    EXPECT_EQ(root->Images(), 3);
    // The total takes in the folders below: 3 of its own, 2 in "a" and 4 in "b" make 9. The entry
    // for the parent folder is left out of the folder counts, and "deep" belongs to "a", which
    // leaves two.
    EXPECT_EQ(root->TotalImages(), 9);
    EXPECT_EQ(root->SubCollections(), 2);
    EXPECT_EQ(root->SubFolders()->CountWithItems(), 2);
    EXPECT_EQ(root->SubFolders()->CountTopLevel(), 2);
    // The lock travels down through "a" to the folder two levels below, and so does the unlock.
    root->SetLocked(true);
    EXPECT_TRUE(deep->Locked());
    root->SetLocked(false);
    EXPECT_FALSE(deep->Locked());

    // The three origins exclude each other, and the last one set to true wins. Setting Explorer
    // clears the catalog mark, and setting the gallery clears Explorer.
    root->SetFromCatalog(true);
    root->SetFromExplorer(true);
    EXPECT_FALSE(root->FromCatalog());
    EXPECT_FALSE(root->FromGallery());
    root->SetFromGallery(true);
    EXPECT_FALSE(root->FromExplorer());
}

TEST_F(ImageItemTest, FindingItemsAndCollections) {
    std::unique_ptr<TImageCollection, Freed> root(Construct<TImageCollection>());
    root->Items()->AddObject()->SetFileName("/one/a.jpg");
    TImageCollection* sub = AddCollection(*root->SubFolders(), "sub", 0);
    sub->CollectionSource = "/two";
    sub->Items()->AddObject()->SetFileName("/two/a.jpg");
    sub->Items()->AddObject()->SetFileName("/two/A.jpg");
    EXPECT_EQ(root->FindImageItem("/two/a.jpg", mtFixed, true, true, 0, "")->FileName(), "/two/a.jpg");
    // No item lies in "/elsewhere"; with both flags false the bare file name is enough.
    EXPECT_EQ(root->FindImageItem("/elsewhere/a.jpg", mtFixed, false, false, 0, "")->FileName(), "/one/a.jpg");
    // The medium type is part of the match, so a fixed item is not found as a swapable one even
    // when its path is equal.
    EXPECT_EQ(root->FindImageItem("/two/a.jpg", mtSwapable, true, true, 0, ""), nullptr);
    EXPECT_EQ(root->CountMatchingImages("/x/a.jpg", mtFixed, true, false, 0, ""), 2);  // A.jpg is another file
    EXPECT_EQ(root->FindImageByFileName("/one/a.jpg"), root->Items()->GetItem(0));
    // A trailing slash makes no difference, but the rest must match in full: "/tw" does not find
    // "/two". Collection names, unlike file names, are compared without regard to case.
    EXPECT_EQ(root->SubFolders()->FindBySource("/two/"), sub);
    EXPECT_EQ(root->SubFolders()->FindBySource("/two"), sub);
    EXPECT_EQ(root->SubFolders()->FindBySource("/tw"), nullptr);
    EXPECT_EQ(root->SubFolders()->FindByName("SUB"), sub);
}

TEST_F(ImageItemTest, ThumbnailsDropItemsWhoseFilesAreGone) {
    testing::WriteJpeg(File("here.jpg"));
    std::unique_ptr<TImageCollection, Freed> root(Construct<TImageCollection>());
    // Only here.jpg was written to disk. The first item must leave the list without the callback
    // being run for it, and without the item after it being passed over.
    root->Items()->AddObject()->SetFileName(File("gone.jpg"));
    root->Items()->AddObject()->SetFileName(File("here.jpg"));
    std::vector<std::string> seen;
    root->CreateThumbnails(true, [&](TImageItem* i) { seen.push_back(i->FileName()); });
    ASSERT_EQ(root->Images(), 1);
    EXPECT_EQ(root->Items()->GetItem(0)->FileName(), File("here.jpg"));
    EXPECT_EQ(seen, std::vector<std::string>{File("here.jpg")});
    // An item on a removable medium that is out stays listed.
    TImageItem* card = root->Items()->AddObject();
    card->SetFileName("/media/nowhere/CARD/p.jpg");
    card->SetMediumType(mtSwapable);
    card->SetMediumName("CARD");
    // An empty callback is allowed. The two items left are here.jpg and the one on the card.
    root->CreateThumbnails(false, {});
    EXPECT_EQ(root->Images(), 2);
}

TEST_F(ImageItemTest, ImageModelSavesWithoutReadingFilesAndLoadsItsSteps) {
    testing::WriteJpeg(File("a.jpg"));
    std::unique_ptr<TImageModel, Freed> model(Construct<TImageModel>());
    // A new model brings its first gallery along, and creating it does not count as a change.
    ASSERT_EQ(model->Galleries->Count(), 1);
    EXPECT_EQ(model->Galleries->GetItem(0)->GalleryName, "Main Gallery");
    EXPECT_FALSE(model->Modified());
    EXPECT_EQ(model->HTMLTemplate->GUID(), "{370BE59A-281B-44CA-B57C-00BCD2B7EFC5}");
    TImageCollection* old = AddCollection(*model->Collections, "old", 0);  // the older layout
    TImageItem* item = old->Items()->AddObject();
    item->SetFileName(File("a.jpg"));
    // Both owners are found from the item itself, through the objects that hold it.
    EXPECT_EQ(GetOwningImageModel(*item), model.get());
    EXPECT_EQ(GetOwningCollection(*item), old);
    model->SaveToFile(File("m.qvb"));
    EXPECT_EQ(item->CleanExifPhotoDate(), -1.0);  // the save read no file
    // Metadata reads are held back only while saving; if that stayed on, later reads in the same
    // process would be affected.
    EXPECT_FALSE(MetadataReadsSuppressed());

    std::unique_ptr<TImageModel, Freed> loaded(Construct<TImageModel>());
    loaded->LoadFromFile(File("m.qvb"));
    // The model is named after its file, without folder and extension: "m.qvb" gives "m".
    EXPECT_EQ(loaded->ModelName, "m");
    EXPECT_EQ(loaded->ModelGUID, model->ModelGUID);
    // Loading moves collections kept directly in the model to its first gallery. The old place
    // must end up empty, or the same collection would be listed twice.
    EXPECT_EQ(loaded->Collections->Count(), 0);
    TImageGallery* first = loaded->Galleries->GetItem(0);
    ASSERT_EQ(first->Collections()->Count(), 1);
    EXPECT_EQ(first->Collections()->GetItem(0)->Items()->GetItem(0)->FileName(), File("a.jpg"));
    EXPECT_FALSE(loaded->Options->CatalogAutoExtList.empty());
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(ImageItemTest, DefaultQualityOfAModelsItemIsTheModelsSaveQuality) {
    if (!testing::HaveProgram("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    InitImageItems();
    testing::WriteJpeg(File("a.jpg"));
    std::unique_ptr<TImageModel, Freed> model(Construct<TImageModel>());
    model->Options->JPGSaveQuality = 77;
    // The item has to sit inside the model, because the quality is taken from the options of the
    // model that owns it.
    TImageCollection* c = model->Galleries->GetItem(0)->Collections()->AddObject();
    TImageItem* item = c->Items()->AddObject();
    item->SetFileName(File("a.jpg"));
    // The quality passed is 0, which leaves the choice to the model; ImageMagick then estimates 77
    // from the file that was rewritten in place.
    ASSERT_TRUE(item->SaveToOwnFile(0, "", false, false, false));
    EXPECT_EQ(testing::RunCommand("identify -format %Q '" + File("a.jpg") + "'"), "77");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST_F(ImageItemTest, SortCommandOrdersItemsByName) {
    std::unique_ptr<TImageCollection, Freed> root(Construct<TImageCollection>());
    for (const char* name : {"c.jpg", "a.jpg", "B.jpg"})
        root->Items()->AddObject()->SetFileName(std::string("/p/") + name);
    // SortCommand returns a callable, and the second pair of parentheses runs it. Case is ignored,
    // since by byte value "B.jpg" would come before "a.jpg".
    root->SortCommand()();
    std::vector<std::string> names;
    for (int i = 0; i < root->Items()->Count(); ++i) names.push_back(root->Items()->GetItem(i)->ImageName());
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "B.jpg", "c.jpg"}));
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// An older model kept a resource's picture; the load turns it into the resource's file.
TEST_F(ImageItemTest, ImageModelLoadWritesAResourcesPictureIntoItsStream) {
    std::unique_ptr<TImageModel, Freed> model(Construct<TImageModel>());
    // The model's own template and one from its list are both given a resource, because the load
    // has to convert the two places alike.
    for (THTMLTemplate* t : {model->HTMLTemplate, model->HTMLTemplates->AddObject()}) {
        THTMLResource* resource = t->Resources->AddObject();
        resource->SetResourceName("logo");
        resource->SetExtension(".jpg");  // not what the picture is
        auto png = std::make_unique<TPngGraphic>();
        png->NewImage(6, 4, ifTrueColor);
        // The picture takes over the graphic, so png is empty afterwards.
        resource->Picture()->SetGraphic(std::move(png));
    }
    model->SaveToFile(File("old.qvb"));

    std::unique_ptr<TImageModel, Freed> loaded(Construct<TImageModel>());
    loaded->LoadFromFile(File("old.qvb"));
    ASSERT_EQ(loaded->HTMLTemplates->Count(), 1);
    for (THTMLTemplate* t : {loaded->HTMLTemplate, loaded->HTMLTemplates->GetItem(0)}) {
        ASSERT_EQ(t->Resources->Count(), 1);
        THTMLResource* resource = t->Resources->GetItem(0);
        EXPECT_EQ(resource->Picture()->Graphic(), nullptr);  // released
        EXPECT_GT(resource->ResourceData().Size(), 0);
        // The extension now follows the kind of picture that was stored, replacing the wrong
        // ".jpg".
        EXPECT_EQ(resource->Extension(), ".png");
        // The resource no longer holds a picture, so the preview can only come from the stored
        // bytes. The size of 6 by 4 shows that they decode to the same image.
        TPicture preview;
        EXPECT_TRUE(resource->LoadPicture(&preview));
        EXPECT_EQ(preview.Width(), 6);
        EXPECT_EQ(preview.Height(), 4);
    }
}

}  // namespace
}  // namespace vx
