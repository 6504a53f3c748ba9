// The metadata structures as object-model objects: what they publish, and that a model file keeps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/xom_model.h"
#include "metadata/iptc.h"
#include "metadata/jpg_markers.h"
#include "metadata/tif.h"
#include "metadata/tif_ifd.h"
#include "owned_object.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

using testing::MakeObject;

// A model holding one directory chain, the way a data model would keep metadata.
class TMetaModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit TMetaModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
    // The four lists stay null until AfterConstruction has created them, so a constructor must not
    // touch them.
    TTifIFDs* Dirs = nullptr;
    TJpgMarkers* Markers = nullptr;
    TIPTCResources* Resources = nullptr;
    TXOMClass* Docs = nullptr;
    // The base class finishes its own setup first, then each list is created with this model as
    // the last argument. The tests dereference the pointers right after MakeObject, so they rely
    // on this step having run by then.
    void AfterConstruction() override {
        TXOMModel::AfterConstruction();
        CreateClassOnce(Dirs, "Dirs", 0, this);
        CreateClassOnce(Markers, "Markers", 0, this);
        CreateClassOnce(Resources, "Resources", 0, this);
        // Docs is declared as a plain TXOMClass, which says nothing about its items, so the item
        // class is passed explicitly. The casts of its items to TTif further down depend on this
        // argument.
        CreateClassOnce(Docs, TTif::StaticClass(), "Docs", 0, this);
    }
};

const TClassInfo& TMetaModel::StaticClass() {
    // The function-local static registers the class once, on the first call, and later calls
    // return the same reference. Each getter reads the pointer that AfterConstruction filled.
    static const TClassInfo& info =
        TClassBuilder<TMetaModel>("TMetaModel", &TXOMModel::StaticClass())
            .Obj<TTifIFDs>("Dirs", [](const TMetaModel& m) { return m.Dirs; }, nullptr, true)
            .Obj<TJpgMarkers>("Markers", [](const TMetaModel& m) { return m.Markers; }, nullptr, true)
            .Obj<TIPTCResources>("Resources", [](const TMetaModel& m) { return m.Resources; }, nullptr, true)
            .Obj<TXOMClass>("Docs", [](const TMetaModel& m) { return m.Docs; }, nullptr, true)
            .Register();
    return info;
}

// Keeps the order in which Own() yields the properties, so the comparisons below are sensitive to
// order as well as to names.
std::vector<std::string> OwnNames(const TClassInfo& info) {
    std::vector<std::string> names;
    for (const TPropInfo* p : info.Own()) names.push_back(p->name);
    return names;
}

TEST(MetadataObjects, PublishTheirPropertiesInDeclaredOrder) {
    using Names = std::vector<std::string>;
    // Whole lists are compared, so adding, renaming, removing or moving a property fails here and
    // the expected names must be changed with it.
    EXPECT_EQ(OwnNames(TTifTag::StaticClass()),
              (Names{"TagNumber", "DataFormat", "Components", "TagName", "TagDescription", "TagValue", "RawTagValue"}));
    EXPECT_EQ(OwnNames(TTifIFD::StaticClass()), (Names{"Tags", "IFDType", "CameraMake"}));
    EXPECT_EQ(OwnNames(TJpgMarker::StaticClass()), (Names{"AppCode", "MarkerAppOrder"}));
    EXPECT_EQ(OwnNames(TIPTCResource::StaticClass()), (Names{"Code", "ResourceName"}));
    EXPECT_EQ(OwnNames(TTif::StaticClass()),
              (Names{"FileName", "ByteOrder", "IFDs", "ExifIFD", "ExifInterIFD", "ExifMarkerNotesIFD", "IPTCIFD",
                     "IPTCResources", "XMPData", "Exif", "IPTC", "MakerNotes", "GpsIFD"}));
    for (const char* alias : {"Exif", "IPTC", "MakerNotes"}) {
        const TPropInfo* p = TTif::StaticClass().Find(alias);
        EXPECT_FALSE(p->owned || p->setObj) << alias << " is a read-only view";
    }
    EXPECT_FALSE(TJpgMarker::StaticClass().Find("MarkerAppOrder")->setOrd);
    for (const TClassInfo* item : {&TJpgMarker::StaticClass(), &TIPTCResource::StaticClass()})
        EXPECT_TRUE(item->InheritsFrom(TXOMObject::StaticClass())) << item->Name();
    for (const TClassInfo* list : {&TJpgMarkers::StaticClass(), &TIPTCResources::StaticClass()})
        EXPECT_TRUE(list->InheritsFrom(TXOMClass::StaticClass())) << list->Name();
    EXPECT_TRUE(TTifTag::StaticClass().InheritsFrom(TXOMObject::StaticClass()));
    EXPECT_TRUE(TTifIFD::StaticClass().InheritsFrom(TXOMObject::StaticClass()));
    EXPECT_TRUE(TTifTags::StaticClass().InheritsFrom(TXOMClass::StaticClass()));
    EXPECT_TRUE(TTifIFDs::StaticClass().InheritsFrom(TXOMClass::StaticClass()));
    // The display texts are read-only: shown, never stored.
    for (const char* name : {"TagName", "TagDescription", "TagValue", "RawTagValue"})
        EXPECT_FALSE(TTifTag::StaticClass().Find(name)->setStr) << name;
    EXPECT_TRUE(TTifIFD::StaticClass().Find("Tags")->owned);
    // Both collections are found by their streamed names, so a model file can recreate them.
    EXPECT_EQ(FindClassInfo("TTifTag"), &TTifTag::StaticClass());
    // The comparison is by address: the lookup must return the very object that StaticClass
    // returns, not an equal description.
    EXPECT_EQ(FindClassInfo("TTifIFD"), &TTifIFD::StaticClass());
}

TEST(MetadataObjects, TagsAreCreatedOwnedAndFreedByTheirDirectory) {
    auto ifd = MakeObject<TTifIFD>();
    TTifTag* t = ifd->Tags.Add();
    EXPECT_EQ(t->Collection(), &ifd->Tags);
    EXPECT_EQ(t->TagNumber, 0);
    EXPECT_EQ(t->DataFormat, tdfUnknown);
    EXPECT_EQ(t->Components, 0u);
    EXPECT_TRUE(t->Data().empty());
    EXPECT_EQ(t->ValueOffset, -1);
    EXPECT_EQ(ifd->Tags.GetOwner(), ifd.get());
    // The typed access hands out tags, and sorting moves the objects themselves.
    ifd->Tags.Add()->TagNumber = 5;
    // The tag added first gets the higher number, so sorting 9, 5 into 5, 9 has to move it from
    // index 0 to index 1 while t keeps pointing at it.
    t->TagNumber = 9;
    ifd->Tags.SortByNumber();
    EXPECT_EQ(&ifd->Tags[1], t);
    EXPECT_EQ(ifd->Tags.GetItem(0)->TagNumber, 5);
    // Remove takes a tag number, not an index: the list has two items, so 9 can only be the number
    // given to t. The pointer t must not be used from here on.
    EXPECT_EQ(ifd->Tags.Remove(9), 1);
    EXPECT_EQ(ifd->Tags.Count(), 1);
}

TEST(MetadataObjects, AssignFromCopiesTheBaseFieldsAndTheBytes) {
    auto a = MakeObject<TTifIFD>();
    a->Thumbnail = {0xFF, 0xD8, 0, 1};
    a->IFDType = "2";
    a->CameraMake = "NIKON";
    TTifTag& t = *a->Tags.Add();
    t.TagNumber = 271;
    t.DataFormat = tdfAsciiString;
    // SetValue also sets the component count: three characters and the terminating zero give the 4
    // expected at the end of the test.
    t.SetValue("Cam");
    auto b = MakeObject<TTifIFD>();
    b->Tags.Add()->TagNumber = 1;  // replaced
    b->AssignFrom(*a);
    // The copy takes over the identity of its source, so after AssignFrom a GUID no longer tells
    // the two directories apart.
    EXPECT_EQ(b->GUID(), a->GUID());
    EXPECT_EQ(b->Thumbnail, a->Thumbnail);
    EXPECT_EQ(b->IFDType, "2");
    EXPECT_EQ(b->CameraMake, "NIKON");
    ASSERT_EQ(b->Tags.Count(), 1);
    // The tag is a new object at another address, yet it carries the GUID of the original. A
    // shared pointer would pass the value checks but fail here.
    EXPECT_NE(&b->Tags[0], &t);
    EXPECT_EQ(b->Tags[0].GUID(), t.GUID());
    EXPECT_EQ(b->Tags[0].Data(), t.Data());
    EXPECT_EQ(b->Tags[0].Components, 4u);
}

// A directory with an ordinary text tag, a tag with no value bytes, a binary value holding zero and FF bytes,
// and a field type the TIFF tables do not know; a second directory with nothing at all.
void Fill(TTifIFDs& dirs) {
    TTifIFD& d = *dirs.Add();
    d.IFDType = "3";
    d.CameraMake = "NIKON CORPORATION";
    d.Thumbnail = {0xFF, 0xD8, 0x00, 0x00, 0xFF, 0xD9, 0x0A, 0x0D};
    TTifTag& make = *d.Tags.Add();
    make.TagNumber = 271;
    make.DataFormat = tdfAsciiString;
    // The two escaped bytes are one accented letter in UTF-8, so the text value also tests
    // characters outside ASCII.
    make.SetValue("Caf\xC3\xA9");
    TTifTag& empty = *d.Tags.Add();
    empty.TagNumber = 37500;
    empty.DataFormat = tdfUndefined;
    // SetData is not called for this tag, so its value stays empty and the model file has to cope
    // with a tag that has no bytes.
    empty.Components = 0;
    TTifTag& raw = *d.Tags.Add();
    raw.TagNumber = 65535;
    raw.DataFormat = tdfUnsignedRational;
    // An unsigned rational takes 8 bytes, so two components need the 16 bytes given below. The
    // count and the data must be kept in step when either is changed.
    raw.Components = 2;
    raw.SetData({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0x0D, 0x0A, 0, 0x1A});
    TTifTag& odd = *d.Tags.Add();
    odd.TagNumber = 7;
    odd.DataFormat = 200;
    odd.Components = 3;
    odd.SetData({1, 2, 3});
    dirs.Add();
}

// Segments with a payload, an empty one and one holding every byte value; resources with the one-zero-byte
// name the writer gives a nameless resource, and with no data.
void Fill(TJpgMarkers& markers, TIPTCResources& resources) {
    TJpgMarker& exif = *markers.Add();
    exif.AppCode = 0xFFE1;
    exif.Data = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'};
    markers.Add()->AppCode = 0xFFFE;
    TJpgMarker& all = *markers.Add();
    all.AppCode = 0xFFED;
    // The int counter is needed: a uint8_t would wrap from 255 to 0 and never reach 256, so the
    // loop would not end.
    for (int b = 0; b < 256; ++b) all.Data.push_back(static_cast<uint8_t>(b));
    TIPTCResource& iptc = *resources.Add();
    iptc.Code = 1028;
    // The length is given explicitly because a string built from the literal alone would stop at
    // the zero byte and be empty.
    iptc.ResourceName = std::string(1, '\0');
    iptc.Data = {0x1C, 0x02, 0x19, 0x00, 0x01, 'a'};
    TIPTCResource& empty = *resources.Add();
    empty.Code = 1060;
    empty.ResourceName = "xmp";
}

// The counts are asserted before any indexing, so a shorter list is never read past its end. A
// failed ASSERT leaves only this helper, and the calling test goes on with its next statement.
void ExpectSame(const TTifIFDs& a, const TTifIFDs& b) {
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        const TTifIFD& x = a[i];
        const TTifIFD& y = b[i];
        // Comparing GUIDs means that loading has to restore the identity of an object, not just
        // build a new one with equal fields.
        EXPECT_EQ(x.GUID(), y.GUID());
        EXPECT_EQ(x.IFDType, y.IFDType);
        EXPECT_EQ(x.CameraMake, y.CameraMake);
        EXPECT_EQ(x.Thumbnail, y.Thumbnail) << i;
        ASSERT_EQ(x.Tags.Count(), y.Tags.Count()) << i;
        for (int k = 0; k < x.Tags.Count(); ++k) {
            EXPECT_EQ(x.Tags[k].GUID(), y.Tags[k].GUID());
            EXPECT_EQ(x.Tags[k].TagNumber, y.Tags[k].TagNumber);
            EXPECT_EQ(x.Tags[k].DataFormat, y.Tags[k].DataFormat);
            EXPECT_EQ(x.Tags[k].Components, y.Tags[k].Components);
            EXPECT_EQ(x.Tags[k].Data(), y.Tags[k].Data()) << "tag " << x.Tags[k].TagNumber;
            // This text has no setter and is not stored, so the loaded tag has to arrive at the
            // same text from the fields that were.
            EXPECT_EQ(x.Tags[k].RawTagValue(), y.Tags[k].RawTagValue());
        }
    }
}

void ExpectSame(const TJpgMarkers& am, const TIPTCResources& ar, const TJpgMarkers& bm, const TIPTCResources& br) {
    ASSERT_EQ(am.Count(), bm.Count());
    for (int i = 0; i < am.Count(); ++i) {
        EXPECT_EQ(am[i].GUID(), bm[i].GUID());
        EXPECT_EQ(am[i].AppCode, bm[i].AppCode);
        EXPECT_EQ(am[i].Data, bm[i].Data) << i;
    }
    ASSERT_EQ(ar.Count(), br.Count());
    for (int i = 0; i < ar.Count(); ++i) {
        EXPECT_EQ(ar[i].GUID(), br[i].GUID());
        EXPECT_EQ(ar[i].Code, br[i].Code);
        // String comparison takes the length into account, so a name of one zero byte differs from
        // an empty name and must not be shortened on the way.
        EXPECT_EQ(ar[i].ResourceName, br[i].ResourceName) << i;
        EXPECT_EQ(ar[i].Data, br[i].Data) << i;
    }
}

TEST(MetadataObjects, SegmentsMoveAsObjects) {
    TJpgMarkers markers;
    markers.Add()->AppCode = 0xFFE0;
    TJpgMarker* exif = markers.Add();
    exif->AppCode = 0xFFE1;
    // The order changes from E0, E1 to E1, E0, and the pointer obtained before the move must still
    // refer to the same segment.
    exif->SetIndex(0);
    EXPECT_EQ(&markers[0], exif);
    // The new segment goes between the two: exif stays at 0 and the segment behind it shifts from
    // 1 to 2.
    TJpgMarker& inserted = markers.Insert(1);
    EXPECT_EQ(inserted.Index(), 1);
    // An index beyond the end appends: three segments are present, so 99 becomes 3.
    TJpgMarker* last = &markers.Insert(99);
    EXPECT_EQ(last, &markers[3]);
    markers.Delete(99);  // out of range: nothing
    EXPECT_EQ(markers.Count(), 4);
}

TEST(MetadataModelFile, KeepsDirectoriesTagsAndTheirBytes) {
    testing::TempDir dir;
    auto a = MakeObject<TMetaModel>(nullptr);
    Fill(*a->Dirs);

    TMemoryStream stream;
    Fill(*a->Markers, *a->Resources);
    // Saved uncompressed so that property names can be searched for in the bytes. The same bytes
    // are the reference for saving the loaded models again below.
    a->SaveModelToStream(stream, false);
    const std::string text(stream.Bytes().begin(), stream.Bytes().end());
    EXPECT_NE(text.find("ThumbDataStream"), std::string::npos);
    EXPECT_NE(text.find("DataStream"), std::string::npos);
    EXPECT_EQ(text.find("TagName"), std::string::npos) << "read-only texts are not stored";

    for (bool compressed : {false, true}) {
        const std::string file = dir.file(compressed ? "meta.packed" : "meta.plain");
        a->SaveModelToFile(file, compressed);
        // A cleared Modified flag is taken as the sign that the save succeeded. The test stops
        // here otherwise, before it tries to load a file that may not have been written.
        ASSERT_FALSE(a->Modified()) << a->LastSaveError();
        auto b = MakeObject<TMetaModel>(nullptr);
        // The source has two directories, so a load that appended to this one would give three and
        // fail the count check.
        b->Dirs->Add()->Tags.Add();  // replaced by the file's content
        b->LoadModelFromFile(file, compressed);
        ExpectSame(*a->Dirs, *b->Dirs);
        ExpectSame(*a->Markers, *a->Resources, *b->Markers, *b->Resources);
        // Saving what was loaded gives the same file.
        TMemoryStream again;
        // Written uncompressed in both passes, whatever form was loaded, because the reference
        // stream is uncompressed. Equal bytes require the property order, the GUIDs and the values
        // all to be unchanged.
        b->SaveModelToStream(again, false);
        EXPECT_EQ(again.Bytes(), stream.Bytes());
    }

    // The text form of the model keeps the bytes too.
    auto c = MakeObject<TMetaModel>(nullptr);
    c->SetAsText(a->GetAsText());
    ExpectSame(*a->Dirs, *c->Dirs);
    ExpectSame(*a->Markers, *a->Resources, *c->Markers, *c->Resources);
}

// Writes the document to a fresh stream in the given byte order, so that two documents can be
// compared as byte vectors without walking through their directories field by field.
std::vector<uint8_t> TiffBlock(TTif& doc, TTifByteOrder order) {
    TMemoryStream out;
    doc.SaveToTiffStream(out, order, true);
    return out.Bytes();
}

TEST(MetadataModelFile, KeepsAWholeDocument) {
    // An Exif block with Interoperability and GPS directories, as exiftool wrote it big-endian.
    std::vector<uint8_t> block = ReadFileBytes(std::string(VX_SOURCE_DIR) + "/fuzz/corpus/tif_structure/exiftool_mm.tif");
    auto a = MakeObject<TMetaModel>(nullptr);
    // The model's list holds the new document, so this reference is good only as long as the model
    // keeps the item.
    TTif& doc = *static_cast<TTif*>(a->Docs->AddObject());
    EXPECT_EQ(doc.ExifIFD.Caption(), "Exif IFD");
    TReadOnlyMemoryStream in(block.data(), static_cast<int64_t>(block.size()));
    doc.LoadFromTiffStream(in, 0, true, false);
    ASSERT_EQ(doc.ByteOrder, tboMotorola);
    // Two empty directories would compare equal later, so these three checks make sure that the
    // block really filled them and the final comparison has something to prove.
    ASSERT_GT(doc.ExifIFD.Tags.Count(), 0);
    ASSERT_GT(doc.ExifInterIFD.Tags.Count(), 0);
    ASSERT_GT(doc.GpsIFD.Tags.Count(), 0);
    doc.ExifMarkerNotesIFD.IFDType = "1";
    doc.FileName = "/photos/a.jpg";
    // The line break is a carriage return and a line feed, and the comparison of XMPData below
    // fails if either is changed or dropped.
    doc.SetXMPText("<x:xmpmeta>\r\n</x:xmpmeta>");
    TTifTag& caption = *doc.IPTCIFD.Tags.Add();
    caption.TagNumber = 120;
    caption.DataFormat = tdfAsciiString;
    caption.SetValue("Harbour");
    // Called once the caption is complete and before the model is saved, so the resources stored
    // and compared below are the ones this call leaves in the document.
    doc.StoreResources();

    TMemoryStream stream;
    a->SaveModelToStream(stream, true);
    auto b = MakeObject<TMetaModel>(nullptr);
    // Saving left the position behind the written data, so loading needs the stream set back to
    // its start.
    stream.SetPosition(0);
    b->LoadModelFromStream(stream, true);
    // Asserted rather than expected, because the next line takes item 0 and casts it without a
    // check.
    ASSERT_EQ(b->Docs->Count(), 1);
    TTif& back = *static_cast<TTif*>(b->Docs->GetItem(0));
    EXPECT_EQ(back.GUID(), doc.GUID());
    EXPECT_EQ(back.FileName, doc.FileName);
    EXPECT_EQ(back.ByteOrder, tboMotorola);
    EXPECT_EQ(back.XMPData, doc.XMPData);
    EXPECT_EQ(back.ExifMarkerNotesIFD.IFDType, doc.ExifMarkerNotesIFD.IFDType);
    EXPECT_EQ(back.ExifMarkerNotesIFD.Caption(), "Exif Marker Notes IFD");
    ASSERT_EQ(back.IPTCResources.Count(), doc.IPTCResources.Count());
    for (int i = 0; i < doc.IPTCResources.Count(); ++i)
        EXPECT_EQ(back.IPTCResources[i].Data, doc.IPTCResources[i].Data);
    // The group is passed along with the number because tag numbers are not unique across
    // directories: 120 has to be looked up among the IPTC tags.
    EXPECT_EQ(back.GetTagValueByNumber(120, tgIptc), "Harbour");
    // Every directory came back: the document writes the same TIFF block in both orders.
    for (TTifByteOrder order : {tboMotorola, tboIntel}) EXPECT_EQ(TiffBlock(back, order), TiffBlock(doc, order)) << order;
}

}  // namespace
}  // namespace vx
