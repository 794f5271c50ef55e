/*
 * Converts the tuning model to a JSON-like var and back. Writing is a plain copy, while restoring
 * checks each value and runs in a fixed order: source and tonic, octave, the selection that
 * depends on the octave, the computed offsets, and last the saved offsets over them. Each reader
 * parses into locals first, so a refused value leaves its target untouched. The language and the
 * All-octaves switch live outside the model and are handed back in the result.
 */
#include "UiStateCodec.h"

#include "MtsEsp.h"
#include "Presets.h"
#include "SafeJson.h"
#include "TuningNames.h"
#include "UiMessages.h"

#include <cmath>

namespace
{
// Takes a C array, a std::array or a std::vector alike, since std::size and the range loop work on
// each.
template <typename Container>
juce::var arrayOf (const Container& values)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated ((int) std::size (values));

    for (double x : values)
        array.add (x);

    return juce::var (std::move (array));
}

juce::var sourceToVar (const TuningSource& s)
{
    switch (s.kind)
    {
        case TuningSource::Kind::scala:
            return makeObject ({ { "type", "scl" },
                                 { "name", s.sclName },
                                 { "degrees", arrayOf (s.sclDegrees) } });

        case TuningSource::Kind::preset:
            return makeObject ({ { "type", "preset" },
                                 { "name", s.presetName },
                                 { "family", s.presetFamily },
                                 { "file", s.presetFile == juce::File() ? juce::String() : s.presetFile.getFullPathName() },
                                 { "cents", arrayOf (s.presetCents) } });

        case TuningSource::Kind::makam:
            break;
    }

    // The makam form stands after the switch, so every path returns a value.
    return makeObject ({ { "type", "makam" }, { "i", s.makamIndex } });
}

// A value of another type counts as missing: an object would read "Object 0x...".
juce::String stringOf (const juce::var& v)
{
    return v.isString() ? v.toString() : juce::String();
}

bool isNumber (const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

// Reads a source; false when the form is not accepted, leaving s as it was.
bool readSource (const juce::var& src, TuningSource& s)
{
    // The type words are part of the saved format: what sourceToVar writes must match the words
    // compared here.
    const auto type = stringOf (src["type"]);

    if (type == "scl")
    {
        std::vector<double> degrees;

        // The degrees are checked before s is touched; an empty list would have no last degree to
        // act as the period.
        if (! numbersFromVar (src["degrees"], degrees) || degrees.empty() || degrees.size() > 1024)
            return false;

        s.kind = TuningSource::Kind::scala;
        s.sclDegrees = std::move (degrees);
        s.sclName = stringOf (src["name"]).substring (0, 80);

        if (s.sclName.isEmpty())
            s.sclName = ".scl";

        return true;
    }

    if (type == "preset")
    {
        double cents[12];

        if (! parseTwelveCents (src["cents"], cents))
            return false;

        s.kind = TuningSource::Kind::preset;
        std::copy (std::begin (cents), std::end (cents), std::begin (s.presetCents));
        s.presetName = stringOf (src["name"]).substring (0, presetNameLength);
        s.presetFamily = stringOf (src["family"]) == "ar" ? "ar" : "tr";

        const auto path = stringOf (src["file"]);
        // An empty or relative path becomes no file, which matches the empty string sourceToVar
        // writes for a preset without one.
        s.presetFile = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        return true;
    }

    if (type == "makam")
    {
        const auto i = intFromJson (src["i"]);

        if (! i || *i < 0 || *i >= makamCount())
            return false;

        s.kind = TuningSource::Kind::makam;
        s.makamIndex = *i;
        return true;
    }

    return false;
}

bool isIntIn (const juce::var& v, int lo, int hi)
{
    // Stricter than isNumber: a double such as 4.0 is refused, so the casts below read a plain
    // int.
    return v.isInt() && (int) v >= lo && (int) v <= hi;
}
} // namespace

//==============================================================================
juce::var buildUiState (const TuningModel& model, bool allOctaves, const juce::String& language)
{
    return makeObject ({ { "v", uiStateVersion },
                         { "src", sourceToVar (model.source) },
                         { "tonic", model.karar },
                         { "sel", model.selectedNote },
                         { "oct", model.octave },
                         { "all", allOctaves },
                         { "offsets", arrayOf (model.keyOffsets) },
                         { "lang", language } });
}

UiStateRestore restoreUiState (const juce::var& stateIn, TuningModel& model)
{
    UiStateRestore result;
    const auto state = stateIn.isString() ? parseJsonBounded (stateIn.toString()) : stateIn;

    // An absent version yields no value, which compares unequal to 1, so such a state is refused
    // as well.
    if (! state.isObject() || intFromJson (state["v"]) != uiStateVersion)
        return result;

    result.accepted = true;

    const auto lang = state["lang"];
    if (lang.isString() && (lang.toString() == "tr" || lang.toString() == "en"))
        result.language = lang.toString();

    // The result is ignored on purpose of the field-by-field rule: a refused source leaves the
    // model's own, and the rest is still read.
    readSource (state["src"], model.source);

    if (isIntIn (state["tonic"], 0, 11))
        model.karar = (int) state["tonic"];

    if (isIntIn (state["oct"], TuningModel::minOctave, TuningModel::maxOctave))
        model.octave = (int) state["oct"];

    // The selection must lie in the shown octave. Octave 4 starts at 12 * 4 + 12 = 60, so 60..71
    // is accepted and anything else selects 64, the E of that octave.
    const int first = 12 * model.octave + 12;
    model.selectedNote = isIntIn (state["sel"], first, first + 11) ? (int) state["sel"]
                                                                  : 12 * model.octave + 16;
    if (state["all"].isBool())
        result.allOctaves = (bool) state["all"];

    // Has to run after source and tonic are set and before the saved offsets are copied, because
    // it overwrites every offset, hand edits included.
    model.applyTuning();

    std::vector<double> offsets;
    if (numbersFromVar (state["offsets"], offsets) && offsets.size() == 128)
    {
        // Limited as every computed tuning is (a Scala scale's keys reach ±6400), so 1e308
        // is neither shown nor saved back, while every offset the view makes round-trips.
        std::copy (offsets.begin(), offsets.end(), model.keyOffsets.begin());
        clampOffsets (model.keyOffsets);
    }

    return result;
}

//==============================================================================
bool numbersFromVar (const juce::var& v, std::vector<double>& out)
{
    const auto* array = v.getArray();

    if (array == nullptr)
        return false;

    std::vector<double> numbers;
    numbers.reserve ((size_t) array->size());

    for (const auto& element : *array)
    {
        if (! isNumber (element) || ! std::isfinite ((double) element))
            return false;

        numbers.push_back ((double) element);
    }

    // Reached only when every element passed, so a bad value in the middle leaves out as it was.
    out = std::move (numbers);
    return true;
}
