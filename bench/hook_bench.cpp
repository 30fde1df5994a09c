// BM_HookKeyDown/<modes>: one key-down through Keybind_HookProc on the simulated desktop, with a
// table of that many modes of which only the last accepts the windows. The key is one that the
// accepting mode does not bind, as for most key presses, so the whole look-up runs and nothing
// is synthesised.
#include "bench/hook_fixture.h"
#include "hook/hook_proc.h"
#include "platform/sim_win32.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HookKeyDown(benchmark::State& state) {
    ArrangeBenchDesktop();
    FillBenchModes(static_cast<int>(state.range(0)));
    int calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Keybind_HookProc(HC_ACTION, BenchUnboundKey, BenchKeyDownFlags));
        // The simulated layer logs every call passed on; emptying the log keeps its storage, so
        // the log does not grow without end and nothing is allocated in the loop.
        if (++calls == 4096) {
            sim::ClearNextHookCalls();
            calls = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HookKeyDown)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
