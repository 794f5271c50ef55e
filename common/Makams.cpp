/*
 * Expands compact step recipes into tables of twelve slot pitches, and turns such a table into a
 * tuning offset for each MIDI key. The catalogue is built on first use and then shared by
 * reference. NaN links the two halves: the builder leaves it in slots without a degree, and the
 * key conversion reads it as no retuning.
 */
#include "Makams.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace
{
// Six steps give the seven degrees; the step up to the octave is left out. Rast's steps add up to
// 48 commas, 5 short of the octave's 53.
struct MakamRecipe
{
    const char* name;
    const char* family;
    double base;
    int steps[6];   // commas ("tr") or quarter tones ("ar") between successive degrees
};

// 17 commas are about 384.906 cents, so this base puts the tonic about 15.094 cents below its key.
constexpr double turkishLowBase = 17.0 * commaCents - 400.0;

constexpr MakamRecipe recipes[] = {
    { "Rast",            "tr", 0.0,            { 9, 8, 5, 9, 9, 8 } },
    { "Ussak",           "tr", 0.0,            { 8, 5, 9, 9, 4, 9 } },
    { "Hicaz",           "tr", 0.0,            { 5, 12, 5, 9, 8, 5 } },
    { "Huseyni",         "tr", 0.0,            { 8, 5, 9, 9, 8, 5 } },
    { "Karcigar",        "tr", 0.0,            { 8, 5, 9, 4, 13, 5 } },
    { "Humayun",         "tr", 0.0,            { 5, 12, 5, 9, 4, 9 } },
    { "Hicazkar",        "tr", 0.0,            { 5, 12, 5, 9, 5, 12 } },
    { "Saba",            "tr", 0.0,            { 8, 5, 5, 13, 4, 9 } },
    { "Segah",           "tr", turkishLowBase, { 5, 9, 9, 8, 5, 9 } },
    { "Huzzam",          "tr", turkishLowBase, { 5, 9, 5, 13, 4, 9 } },
    { "Nihavend",        "tr", 0.0,            { 9, 4, 9, 9, 4, 13 } },
    { "Kurdilihicazkar", "tr", 0.0,            { 4, 9, 9, 9, 4, 9 } },
    { "Buselik",         "tr", 0.0,            { 9, 4, 9, 9, 4, 9 } },
    { "Cargah",          "tr", 0.0,            { 9, 9, 4, 9, 9, 9 } },
    { "Suzinak",         "tr", 0.0,            { 9, 8, 5, 9, 5, 12 } },
    { "Rast (Arabic)",   "ar", 0.0,            { 4, 3, 3, 4, 4, 3 } },
    { "Bayati",          "ar", 0.0,            { 3, 3, 4, 4, 2, 4 } },
    { "Sikah",           "ar", -50.0,          { 3, 4, 4, 3, 3, 4 } },
    { "Huzam",           "ar", -50.0,          { 3, 4, 2, 6, 2, 4 } },
    { "Saba (Arabic)",   "ar", 0.0,            { 3, 3, 2, 6, 2, 4 } },
    { "Hijaz",           "ar", 0.0,            { 2, 6, 2, 4, 2, 4 } },
    { "Hijazkar",        "ar", 0.0,            { 2, 6, 2, 4, 2, 6 } },
    { "Nahawand",        "ar", 0.0,            { 4, 2, 4, 4, 2, 6 } },
    { "Kurd",            "ar", 0.0,            { 2, 4, 4, 4, 2, 4 } },
    { "Nikriz",          "ar", 0.0,            { 4, 2, 6, 2, 4, 2 } },
};

MakamPreset build (const MakamRecipe& r)
{
    MakamPreset p { r.name, {}, r.family };
    // Empty braces would leave zeros, and a zero in slot 4 would count as a degree 400 cents flat.
    for (auto& c : p.cents)
        c = std::numeric_limits<double>::quiet_NaN();

    p.cents[0] = r.base;
    const bool arabic = r.family[0] == 'a';
    int count = 0;        // running commas or quarter tones above the tonic
    double value = r.base;

    for (int step : r.steps)
    {
        // Multiplying the running total once avoids adding up rounding errors from the inexact
        // comma. Steps of 50 cents are exact, so the Arabic branch can simply accumulate.
        count += step;
        // Exactly this form, so Segah's slot 8 is 799.9999999999999 as published.
        value = arabic ? value + 50.0 * step
                       : static_cast<double> (count) * commaCents + r.base;
        // Each degree sits on its nearest chromatic slot; the quarter-tone halves (350, 650,
        // 1050) belong to the slot above.
        const int slot = static_cast<int> (std::lround (value / 100.0));
        // Nothing checks the slot, so a recipe must stay below 1150 cents. The highest here is
        // Cargah's 49 commas, about 1109.4 cents, in slot 11. In Rast, 9 and 17 commas (203.8 and
        // 384.9 cents) land in slots 2 and 4.
        p.cents[slot] = value;
    }
    return p;
}

std::vector<MakamPreset> buildCatalogue()
{
    std::vector<MakamPreset> list;
    list.reserve (std::size (recipes));
    for (const auto& r : recipes)
        list.push_back (build (r));
    return list;
}
} // namespace

const std::vector<MakamPreset>& builtInMakams()
{
    static const std::vector<MakamPreset> catalogue = buildCatalogue();
    return catalogue;
}

void makeKeyOffsets (KeyOffsets& out, const double (&cents)[12], int tonic)
{
    for (int i = 0; i < 128; ++i)
    {
        // C++ keeps the sign of a remainder, so 12 is added before the second one: key 0 on tonic
        // 2 gives -2, then 10.
        const int pc = ((i - tonic) % 12 + 12) % 12;
        const double x = cents[pc];
        out[(size_t) i] = std::isnan (x) ? 0.0 : x - 100.0 * pc;
    }
}
