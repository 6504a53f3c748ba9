/*
 * Exercises the catalogue item model in memory: which properties are streamed and in what order,
 * how the binary streams pass through DefineProperties, how a catalogue type spreads into nested
 * collections, and what copying and resetting leave behind. The stream test hands the item a filer
 * that plays both sides, first taking what the item writes and then feeding it new content to
 * read. The copy test changes the source afterwards, so shared data would show up in the copy.
 */
#include "catalog/catalog_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/persist/component_io.h"
#include "platform/rtl/stream.h"

namespace vx {
namespace {

// Hands the hook's readers a given content and collects what its writers write.
class RecordingFiler : public TFiler {
public:
    // Both maps are keyed by property name. A name missing from input is written but not read
    // back.
    std::map<std::string, std::vector<uint8_t>> input, written;
    std::vector<std::string> names;
    void DefineBinaryProperty(const std::string& name, const Reader& read, const Writer& write, bool hasData) override {
        names.push_back(name);
        EXPECT_TRUE(hasData) << name << " is always written";
        // Writing comes before reading, so written holds the state the item had before input
        // replaces it.
        TMemoryStream out;
        write(out);
        written[name] = out.Bytes();
        // Using find tells a missing name from one with empty content: the latter still runs the
        // reader, on an empty stream.
        if (auto it = input.find(name); it != input.end()) {
            TMemoryStream in;
            in.WriteBytes(it->second);
            // Rewinds, so that the reader starts at the first byte instead of behind the last one
            // written.
            in.SetPosition(0);
            read(in);
        }
    }
};

TEST(CatalogItemModel, PublishedPropertiesInStoredOrder) {
    TOwned<TCatalogItem> item;
    TCatalogItem& c = *item;
    c.FileName = "/p/a.jpg";
    c.DateTimeStamp = 1;
    c.FileSize = 2;
    c.FileStamp = 3;
    c.Rating = 4;
    c.MediumType = mtSwapable;
    c.MediumName = "CARD";
    c.MediumSerial = 5;
    c.ImageName = "a";
    c.ImageDescription.Add("line");
    c.UDF1 = c.UDF2 = c.UDF3 = c.UDF4 = c.UDF5 = "u";
    c.ThumbFile = c.SmallFile = c.MediumFile = "f";
    c.PlaceHolders = PlaceHolderBit(phtEmail);
    c.UserGUID = "{U}";
    std::vector<std::string> names;
    // Names are cut at the first dot, so a nested property A.B counts as A.
    for (const TStreamProp& p : CollectProperties(c))
        names.push_back(p.name.substr(0, p.name.find('.')));
    const std::vector<std::string> order = {
        "FileName", "DateTimeStamp", "FileSize", "FileStamp", "Rating", "MediumType", "MediumName",
        "MediumSerial", "ImageName", "ImageDescription", "UDF1", "UDF2", "UDF3", "UDF4", "UDF5", "ThumbFile",
        "SmallFile", "MediumFile", "PlaceHolders", "UserGUID"};
    std::vector<std::string> published;
    // Names outside the list are passed over, so additional properties do not fail the test, while
    // a missing, repeated or misplaced listed one does.
    for (const std::string& n : names)
        if (std::find(order.begin(), order.end(), n) != order.end()) published.push_back(n);
    EXPECT_EQ(published, order);
}

TEST(CatalogItemModel, ThumbStreamReplacedAndMiniThumbIgnored) {
    TOwned<TCatalogItem> item;
    item->ThumbStream = {1, 2, 3};
    RecordingFiler filer;
    filer.input["ThumbStream"] = {9, 8};
    filer.input["MiniThumbStream"] = {7, 7, 7};
    item->DefineProperties(filer);
    EXPECT_EQ(filer.names, (std::vector<std::string>{"ThumbStream", "MiniThumbStream"}));
    EXPECT_EQ(filer.written["ThumbStream"], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(filer.written["MiniThumbStream"].empty());
    EXPECT_EQ(item->ThumbStream, (std::vector<uint8_t>{9, 8}));  // replaced, not appended

    // Empty streams are still written, and an empty read empties the thumbnail.
    RecordingFiler again;
    // This makes an entry with no bytes, so the reader does run. Without the entry the read would
    // be skipped and {9, 8} would stay.
    again.input["ThumbStream"] = {};
    item->DefineProperties(again);
    EXPECT_TRUE(item->ThumbStream.empty());
}

TEST(CatalogItemModel, CatalogTypeReachesSubPropsAndTheirNewObjects) {
    TOwned<TCatalogItemProp> prop;
    EXPECT_EQ(prop->CatalogType(), citOther);
    EXPECT_EQ(prop->SubProps().Name(), "Sub Items");
    prop->SetCatalogType(citPlaces);
    EXPECT_EQ(prop->SubProps().CatalogType(), citPlaces);
    // The type is set before the object is added; the new object takes it over and hands it on to
    // its own sub items.
    TCatalogItemProp* sub = prop->SubProps().AddObject();
    EXPECT_EQ(sub->CatalogType(), citPlaces);
    EXPECT_EQ(sub->SubProps().CatalogType(), citPlaces);

    TOwned<TCatalogItemProps> keywords;
    keywords->SetCatalogType(citKeyWord);
    EXPECT_EQ(keywords->AddObject()->CatalogType(), citKeyWord);
}

TEST(CatalogItemModel, CopiesOwnTheirDefinitionsAndReset) {
    TOwned<TCatalogItem> item, copy;
    item->SetGUID("{A}");
    item->FileName = "/p/a.jpg";
    item->HotItem = 1;
    item->ThumbStream = {5};
    item->Definition().AddObject()->PropName = "sea";
    copy->AssignFrom(&*item);
    item->Definition()[0].PropName = "changed";
    ASSERT_EQ(copy->Definition().size(), 1u);
    EXPECT_EQ(copy->Definition()[0].PropName, "sea");  // a copy of its own, not shared
    EXPECT_EQ(copy->GUID(), "{A}");
    EXPECT_EQ(copy->HotItem, 1);
    EXPECT_EQ(copy->ThumbStream, (std::vector<uint8_t>{5}));

    copy->Reset();
    EXPECT_TRUE(copy->FileName.empty());
    EXPECT_TRUE(copy->Definition().empty());
    EXPECT_EQ(copy->HotItem, -1);
    EXPECT_EQ(copy->PlaceHolders, PlaceHolderBit(phtNone));
    EXPECT_TRUE(copy->ThumbStream.empty());
}

}  // namespace
}  // namespace vx
