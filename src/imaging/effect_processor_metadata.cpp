// The effects that write meta properties and XMP into the item's file.
#include "imaging/effect_processor.h"
#include "imaging/image_detail.h"
#include "imaging/image_item.h"
#include "metadata/xmp_packet.h"
#include "platform/graphics/dib_graphic.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

using TPacket = std::unique_ptr<TXMP, void (*)(TXMP*)>;

// The item's packet, read without the schema catalogue: from its sidecar, or from the file itself when
// that carries metadata.
TPacket NewPacket() {
    TPacket packet(Construct<TXMP>(false), [](TXMP* x) { FreeObject(x); });
    packet->SetUseCatalogue(false);
    return packet;
}

// A sidecar or picture packet that is there but could not be read is never saved over: the effect fails for
// the item instead.
void RaiseWhenUnread(const TXMP& packet, const std::string& fileName) {
    if (!packet.ReadError().empty())
        throw EEnvisionError("The XMP file " + fileName + " cannot be read: " + packet.ReadError());
}

TPacket LoadItemPacket(TImageItem& item) {
    TPacket packet = NewPacket();
    const std::string sidecar = item.GetXmpSidecarName();
    packet->LoadFromFile(sidecar, item.GetMetadataSourceName(), item.CanCarryExif());
    RaiseWhenUnread(*packet, sidecar);
    return packet;
}

void SaveItemPacket(TImageItem& item, TXMP& packet) {
    packet.SaveToFile(item.GetXmpSidecarName(), item.GetMetadataSourceName(), item.CanCarryExif());
}

bool Blank(const std::string& text) {
    return Trim(text).empty();
}

}  // namespace

void TEffectProcessor::SetMetaProperties(TImageItem* item, const TImageDetail* details, bool onlyNonEmpty,
                                         std::vector<std::string>* xmpLines) {
    if (!item || !details) return;
    // Without a file there is no packet to read or write. Read first: an unreadable one leaves the item as it is.
    const bool hasFile = !item->FileName().empty();
    TPacket packet = hasFile ? LoadItemPacket(*item) : NewPacket();
    const std::string guid = item->GUID();
    if (const TImageItem* from = details->ImageItem) {
        auto take = [onlyNonEmpty](const std::string& value, auto&& set) {
            if (!onlyNonEmpty || !Blank(value)) set(value);
        };
        take(from->ImageName(), [item](const std::string& v) { item->SetImageName(v); });
        if (!onlyNonEmpty || !Blank(from->ImageDescription().Text()))
            item->ImageDescription().Assign(from->ImageDescription());
        const std::string* udf[] = {&from->UDF1(), &from->UDF2(), &from->UDF3(), &from->UDF4(), &from->UDF5()};
        for (int i = 0; i < 5; ++i) take(*udf[i], [item, i](const std::string& v) { item->SetUDF(i + 1, v); });
    }
    if (hasFile && !packet->HasPacket())
        packet->ImportFromImageFile(item->GetMetadataSourceName(), true, true, true);
    packet->MergeXML(details->XMP, onlyNonEmpty);
    if (xmpLines) {
        xmpLines->clear();
        packet->AppendXMLTo(*xmpLines);
    } else if (hasFile) {
        SaveItemPacket(*item, *packet);
        if (Catalog) Catalog->CatalogImageItem(*item, *packet);
    }
    item->SetGUID(guid);
}

void TEffectProcessor::ImportXMP(TImageItem* item, const std::string& fileName) {
    if (!item || item->FileName().empty() || !FileExists(fileName)) return;
    TPacket packet = LoadItemPacket(*item);
    TPacket sidecar = NewPacket();
    sidecar->LoadSidecar(fileName);
    RaiseWhenUnread(*sidecar, fileName);
    packet->Merge(*sidecar, true);
    SaveItemPacket(*item, *packet);
}

}  // namespace vx
