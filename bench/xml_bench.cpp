// The XML reader against pugixml and tinyxml2 on the same generated binding files, and the whole
// attach work from file to table:
//   BM_ScanMarkup/<bytes>    the scan alone, with handlers that do nothing: the floor under LoadXml
//   BM_LoadXml/<bytes>       LoadXmlFile's work on bytes in memory: scan, build the tree, destroy it
//   BM_Pugixml/<bytes>       the same bytes into a pugixml DOM and freed
//   BM_Tinyxml2/<bytes>      the same bytes into a tinyxml2 DOM and freed
//   BM_LoadBindings/<bytes>  LoadBindings with kbkey.xml beside the module, through the simulated
//                            layer: the attach's part and the first key-down's building of the table
#include "bench/bench_files.h"
#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
#include "bindings/load_bindings.h"
#include "platform/sim_win32.h"
#include "xml/markup_scanner.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <tinyxml2.h>

#include <string>

namespace {

// Handlers that take every event and do nothing with it; with them all set, the scan reports
// everything it finds, attributes included, as it does for the builder.
void IgnoreTag(void*, const char*, int) {}
void IgnoreAttribute(void*, const char*, int, const char*, int) {}

void BM_ScanMarkup(benchmark::State& state) {
    const std::string& file = BenchFile(static_cast<size_t>(state.range(0)));
    const XmlHandlers handlers{nullptr, IgnoreTag, IgnoreAttribute, IgnoreTag, IgnoreTag};
    for (auto _ : state) {
        const char* next = nullptr;
        benchmark::DoNotOptimize(ScanMarkup(&handlers, file.data(), file.data() + file.size(), &next));
        benchmark::DoNotOptimize(next);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_LoadXml(benchmark::State& state) {
    const std::string& file = BenchFile(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        XmlNode* root = BuildXmlDocument(file.data(), file.data() + file.size());
        benchmark::DoNotOptimize(root);
        delete root;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_Pugixml(benchmark::State& state) {
    const std::string& file = BenchFile(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result result = doc.load_buffer(file.data(), file.size());
        if (!result) state.SkipWithError("pugixml refused the generated file");
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

void BM_Tinyxml2(benchmark::State& state) {
    const std::string& file = BenchFile(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        if (doc.Parse(file.data(), file.size()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("tinyxml2 refused the generated file");
        benchmark::DoNotOptimize(doc.FirstChild());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}

// Empties both tables and gives their storage back, as a process that attaches starts with.
void ReleaseTables() {
    BindingModeList().swap(BindingTable);
    KeyNameTable.clear();
}

void BM_LoadBindings(benchmark::State& state) {
    BenchModuleFolder folder(BenchFile(static_cast<size_t>(state.range(0))));
    ReleaseTables();
    int loads = 0;
    for (auto _ : state) {
        LoadBindings(nullptr);
        state.PauseTiming();
        if (BindingTable.empty()) state.SkipWithError("LoadBindings left the table empty");
        ReleaseTables();
        // The simulated layer logs the debug line of every attach; start it afresh now and then.
        if (++loads == 1024) {
            folder.Arrange();
            loads = 0;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

const int64_t Sizes[] = {BenchSmall, BenchMedium, BenchLarge};

void Sizing(benchmark::internal::Benchmark* b) {
    for (int64_t size : Sizes) b->Arg(size);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ScanMarkup)->Apply(Sizing);
BENCHMARK(BM_LoadXml)->Apply(Sizing);
BENCHMARK(BM_Pugixml)->Apply(Sizing);
BENCHMARK(BM_Tinyxml2)->Apply(Sizing);
BENCHMARK(BM_LoadBindings)->Apply(Sizing);

}  // namespace
