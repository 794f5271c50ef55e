/*
 * Times parseScl on two generated 1024-note scales, one of ratios and one of cents, and
 * makeKeyOffsets over the built-in makams. The texts are built before the timed loop, so only
 * parsing counts.
 */
#include "Makams.h"
#include "Scala.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
std::string ratioScale()
{
    std::string text = "! 1024 ratios\n1024 just steps\n1024\n";
    // Runs from 1025/1024 to 2048/1024, the octave; the number of lines must match the count line
    // above.
    for (int i = 1; i <= 1024; ++i)
        text += std::to_string (1024 + i) + "/1024\n";
    return text;
}

std::string centsScale()
{
    std::string text = "! 1024 cent values\n1024 equal steps\n1024\n";
    // The decimal point marks a value as cents: 1.171875 first, 1200.000000 last.
    for (int i = 1; i <= 1024; ++i)
        text += std::to_string (i * 1200.0 / 1024.0) + "\n";
    return text;
}

void runParse (benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        auto scale = parseScl (text);
        benchmark::DoNotOptimize (scale);
    }
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations() * text.size()));
}

void BM_ParseSclRatios (benchmark::State& state) { runParse (state, ratioScale()); }
void BM_ParseSclCents (benchmark::State& state)  { runParse (state, centsScale()); }

void BM_MakeKeyOffsets (benchmark::State& state)
{
    const auto& makams = builtInMakams();
    KeyOffsets offsets {};
    int i = 0;
    for (auto _ : state)
    {
        // Each pass takes the next makam, wrapping at the list's end, and a new last argument.
        makeKeyOffsets (offsets, makams[static_cast<size_t> (i) % makams.size()].cents, i);
        benchmark::DoNotOptimize (offsets);
        ++i;
    }
}
} // namespace

BENCHMARK (BM_ParseSclRatios);
BENCHMARK (BM_ParseSclCents);
BENCHMARK (BM_MakeKeyOffsets);

BENCHMARK_MAIN();
