// The XMP schema catalogue is built at every start, and packets copy its definitions: the build, and a copy
// of every property as a packet makes one.
#include <benchmark/benchmark.h>

#include "metadata/xmp_schema_catalogue.h"

namespace {

void BM_BuildSchemaCatalogue(benchmark::State& state) {
    auto* model = vx::Construct<vx::TMacroParamModel>(nullptr);
    for (auto _ : state) {
        vx::BuildSchemaCatalogue(*model, false);
        benchmark::DoNotOptimize(model->Params->Count());
    }
    vx::FreeObject(model);
}
BENCHMARK(BM_BuildSchemaCatalogue)->Unit(benchmark::kMillisecond);

void BM_CopyEveryProperty(benchmark::State& state) {
    auto* catalogue = vx::Construct<vx::TMacroParamModel>(nullptr);
    vx::BuildSchemaCatalogue(*catalogue, false);
    auto* packet = vx::Construct<vx::TMacroParamModel>(nullptr);
    for (auto _ : state) {
        packet->Params->Clear();
        for (int i = 0; i < catalogue->Params->Count(); ++i) {
            const vx::TMacroParams* props = catalogue->Params->GetItem(i)->SubParams();
            for (int j = 0; j < props->Count(); ++j) packet->Params->AddObject()->CopyFrom(props->GetItem(j));
        }
        benchmark::DoNotOptimize(packet->Params->Count());
    }
    vx::FreeObject(packet);
    vx::FreeObject(catalogue);
}
BENCHMARK(BM_CopyEveryProperty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
