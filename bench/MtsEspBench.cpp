// The audio thread's MTS-ESP path: a note-on's retuning, with the master in this process
// and in another one (where the stand-in checks the master's process for life).

#include "MtsEsp.h"
#include "MtsStandIn.h"

#include <benchmark/benchmark.h>

namespace
{
// Builds a 128-key table from the first built-in makam's cents and hands its frequencies to the
// master, so clients have a tuning to read.
void publishRast (MtsEsp& master)
{
    KeyOffsets offsets;
    makeKeyOffsets (offsets, builtInMakams()[0].cents, 0);
    master.setNoteTunings (mtsFrequencies (offsets));
}

// Each pass makes 128 queries, hence the factor in SetItemsProcessed: the reported rate is per
// note.
void retuneEveryNote (benchmark::State& state, const MtsEspClient& client)
{
    for (auto _ : state)
        for (int note = 0; note < 128; ++note)
            benchmark::DoNotOptimize (client.retuningInSemitones (note));
    state.SetItemsProcessed (state.iterations() * 128);
}

void retuningWithMasterHere (benchmark::State& state)
{
    // Declared first and so destroyed last, after the client and mts.
    MtsStandIn fixture;
    MtsEsp mts;
    mts.registerMaster();
    publishRast (mts);
    auto client = mts.registerClient();
    retuneEveryNote (state, *client);
}

void retuningWithMasterElsewhere (benchmark::State& state)
{
    MtsStandIn fixture;
    MtsPeer program;
    program.ask ("master");
    program.ask ("tune 0 0");
    MtsEsp mts;
    auto client = mts.registerClient();
    // Without this check a failed peer would go unnoticed and the no-master path would be timed.
    // SkipWithError also keeps the timed loop from running.
    if (! client->hasMaster())
        state.SkipWithError ("the peer is not master");
    retuneEveryNote (state, *client);
}

void retuningWithoutMaster (benchmark::State& state)
{
    MtsStandIn fixture;
    MtsEsp mts;
    auto client = mts.registerClient();
    retuneEveryNote (state, *client);
}
} // namespace

BENCHMARK (retuningWithMasterHere);
BENCHMARK (retuningWithMasterElsewhere);
BENCHMARK (retuningWithoutMaster);
BENCHMARK_MAIN();
