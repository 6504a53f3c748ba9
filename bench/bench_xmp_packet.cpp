// A camera's packet (about sixty EXIF, TIFF and descriptive properties) parsed and built, as every photo
// with XMP costs at load and at save.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "metadata/xmp_packet.h"
#include "metadata/xmp_schema_catalogue.h"

namespace {

// Makes one packet as text lines, then times reading it and writing it separately. Setup prepares
// the schema catalogue first, because CameraPacket takes its property names and types from there.
// Input keeps the result for both benchmarks, so the packet is made once in the process.
std::vector<std::string> CameraPacket() {
    auto* x = vx::Construct<vx::TXMP>(true);
    int n = 0;
    for (const char* schema : {"tiff", "exif"}) {
        const vx::TMacroParam* s = vx::XMPSchemaCatalogue->FindById(schema, false);
        // n runs on across both schemas while i restarts, so the limit of 60 is shared: 20
        // properties from the first would leave room for 40 from the second.
        for (int i = 0; i < s->SubParams()->Count() && n < 60; ++i, ++n) {
            const vx::TMacroParam* p = s->SubParams()->GetItem(i);
            x->SetValue(vx::VarToStr(s->ParamContent()), p->ParamCommand(),
                        p->DataType() == vx::dtInteger ? vx::Variant(i) : vx::Variant("10/3"));
        }
    }
    x->SetValue(vx::kNsDc, "dc:title", "A title");
    std::vector<std::string> lines;
    x->AppendXMLTo(lines);
    vx::FreeObject(x);
    return lines;
}

struct Setup {
    Setup() {
        // Replaces any zone inherited from the environment before the packet is made.
        setenv("TZ", "UTC0", 1);
        vx::InitXmpSchemaCatalogue();
        lines = CameraPacket();
    }
    std::vector<std::string> lines;
};

const Setup& Input() {
    static Setup setup;
    return setup;
}

void BM_ParseCameraPacket(benchmark::State& state) {
    const auto& lines = Input().lines;
    auto* x = vx::Construct<vx::TXMP>(true);
    for (auto _ : state) {
        // The same object is loaded again each round, so its construction is not timed.
        x->LoadFromStrings(lines);
        benchmark::DoNotOptimize(x->DataModel()->Params->Count());
    }
    vx::FreeObject(x);
}
BENCHMARK(BM_ParseCameraPacket)->Unit(benchmark::kMicrosecond);

void BM_BuildCameraPacket(benchmark::State& state) {
    auto* x = vx::Construct<vx::TXMP>(true);
    x->LoadFromStrings(Input().lines);
    for (auto _ : state) {
        // A new vector each round keeps lines from piling up and puts its growth in the measured
        // time.
        std::vector<std::string> out;
        x->AppendXMLTo(out);
        benchmark::DoNotOptimize(out.size());
    }
    vx::FreeObject(x);
}
BENCHMARK(BM_BuildCameraPacket)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
