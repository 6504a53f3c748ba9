/*
 * Turns the IPTC directory of a picture file into a list of tag objects that also carry a name, a
 * label and a length limit from the dictionary. ReadIptcTags loads the file, adds the standard
 * fields if asked, then matches the directory's entries to the list by number. Values are
 * formatted with the dictionary row, so the table decides which entries appear.
 */
#include "imaging/iptc_tags.h"

#include "imaging/image_item.h"

#include "metadata/tag_dictionary.h"
#include "metadata/tif.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TClassInfo& TIPTCTag::StaticClass() {
    static const TClassInfo& info = [] {
        using T = TIPTCTag;
        TClassBuilder<T> b("TIPTCTag", &TXOMObject::StaticClass());
        b.Int(
            "IPTCTagNumber", [](const T& t) { return t.IPTCTagNumber; }, [](T& t, int v) { t.IPTCTagNumber = v; });
        b.Str(
            "IPTCTagName", [](const T& t) { return t.IPTCTagName; },
            [](T& t, const std::string& v) { t.IPTCTagName = v; });
        b.Str(
            "IPTCTagValue", [](const T& t) { return t.IPTCTagValue; },
            [](T& t, const std::string& v) { t.IPTCTagValue = v; });
        b.Str(
            "IPTCTagDescription", [](const T& t) { return t.IPTCTagDescription; },
            [](T& t, const std::string& v) { t.IPTCTagDescription = v; });
        // The lambda's deduced return type would drop a plain reference and copy the class info;
        // the wrapper keeps info bound to the registered object. Properties must be added before
        // Register.
        return std::cref(b.Register());
    }();
    return info;
}

const TClassInfo& TIPTCTags::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TIPTCTags>("TIPTCTags", &TXOMClass::StaticClass()).Register();
    return info;
}

namespace {
TIPTCTag* AddTag(TIPTCTags& tags, const TTagEntry& row) {
    TIPTCTag* tag = tags.AddObject();
    tag->IPTCTagNumber = row.Tag;
    tag->IPTCTagName = row.Name;
    tag->IPTCTagDescription = row.Label();
    tag->MaxLength = row.IptcMaxLength;
    return tag;
}
}  // namespace

void AddStandardIptcTags(TIPTCTags& tags) {
    // Calling this twice adds nothing new, because names already listed are skipped whatever their
    // letter case.
    for (const TTagEntry& row : IptcTagTable)
        if (!FindIptcTagByName(tags, row.Name)) AddTag(tags, row);
}

TIPTCTag* FindIptcTagByName(const TIPTCTags& tags, const std::string& name) {
    for (int i = 0; i < tags.Count(); ++i)
        if (SameText(tags.GetItem(i)->IPTCTagName, name)) return tags.GetItem(i);
    return nullptr;
}

TIPTCTag* FindIptcTagByNumber(const TIPTCTags& tags, int number) {
    for (int i = 0; i < tags.Count(); ++i)
        if (tags.GetItem(i)->IPTCTagNumber == number) return tags.GetItem(i);
    return nullptr;
}

bool ReadIptcTags(TIPTCTags& tags, const std::string& fileName, bool keepList) {
    auto documentOwned = OwnedObject<TTif>();
    TTif& document = *documentOwned;
    document.FileName = fileName;
    // IPTC inside a TIFF structure is skipped by a quick read.
    document.LoadFromFile(true, false);
    // The list is touched only after the load, so a file that fails to load leaves it as it was.
    // Tags already present are not cleared in either mode.
    if (!keepList) AddStandardIptcTags(tags);
    for (int i = 0; i < document.IPTCIFD.Tags.Count(); ++i) {
        const TTifTag& entry = document.IPTCIFD.Tags[i];
        const TTagEntry* row = FindIptcTagEntry(entry.TagNumber);
        // Entries unknown to the dictionary have no name or format to show and are left out.
        if (!row) continue;
        TIPTCTag* tag = FindIptcTagByNumber(tags, entry.TagNumber);
        if (!tag) tag = AddTag(tags, *row);
        tag->IPTCTagValue = FormatTagValue(entry, *row);
        // Refreshed for tags found in the list too: MaxLength is not among the registered
        // properties, so a restored tag may lack it.
        tag->MaxLength = row->IptcMaxLength;
        tag->IPTCTagDescription = row->Label();
    }
    return true;
}

}  // namespace vx
