/*
 * Checks that a tuning model survives being written to a versioned JSON state and read back, and
 * how much of a damaged state is still taken. buildUiState gets the model, the all-octaves switch
 * and the language; restoreUiState changes the model it is handed and returns whether the state
 * was accepted, with the switch and the language as optionals beside it. Refusal has two levels: a
 * wrong version or an unreadable text leaves the model untouched, while a bad field in an accepted
 * state is skipped and the others still apply. numbersFromVar, the reader for number lists, is
 * tested by itself at the end.
 */
#include "UiStateCodec.h"
#include "MtsEsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The state as the engine keeps and returns it: one line of JSON, parsed again. JUCE writes
// doubles with about 15 significant digits, so values come back within 1e-9 cents.
juce::var throughSettings (const juce::var& state)
{
    return juce::JSON::parse (juce::JSON::toString (state, true, 15));
}

// Text that is not valid JSON comes back as a void var, which restoreUiState then has to refuse.
juce::var parse (const char* json)
{
    return juce::JSON::parse (juce::String::fromUTF8 (json));
}

// JSON text of an array with the same number count times, to be spliced into a state; the tests
// use it to build lists of a wrong or a right length.
juce::String numbers (int count, double value)
{
    juce::StringArray parts;
    for (int i = 0; i < count; ++i)
        parts.add (juce::String (value));
    return "[" + parts.joinIntoString (",") + "]";
}
} // namespace

TEST (UiStateCodec, RoundTripsEverySourceKind)
{
    const auto presetFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Çargah ağır.json");
    // The fraction has twelve decimals, so a state written with too few digits would miss the 1e-9
    // tolerance below.
    double cents[12];
    for (int k = 0; k < 12; ++k)
        cents[k] = 100.0 * k + 0.123456789012 * k;

    TuningModel makam, scala, preset;
    makam.selectMakam (20);
    // Three keys span 1901.955 cents here, so offsets grow quickly: key 126 is 22 periods above
    // key 60, 41843.01 - 6600 = 35243.01 cents, and comes back limited to 6400.
    scala.selectScala (juce::String::fromUTF8 ("Bohlen–Pierce"), { 146.3, 292.6, 1901.955 });
    preset.selectPreset (juce::String::fromUTF8 ("Uşşak yumuşak"), "ar", presetFile, cents, 9);

    for (auto* original : { &makam, &scala, &preset })
    {
        // Moves the octave and the selection off their defaults, since a fresh model would match
        // unchanged values without reading them.
        original->shiftOctave (-2);
        original->setSelectedCents (-33.3333333333333, true);
        // Written straight into the array, so this value does not follow from the source: it
        // returns only if the offsets themselves are saved.
        original->keyOffsets[0] = 4800.0;

        for (const bool all : { true, false })
        {
            for (const char* lang : { "en", "tr" })
            {
                const auto saved = throughSettings (buildUiState (*original, all, lang));

                TuningModel restored;
                const auto r = restoreUiState (saved, restored);
                ASSERT_TRUE (r.accepted);
                // The fallbacks are values that cannot match, so a missing language or switch
                // fails here instead of passing by chance.
                EXPECT_EQ (r.language.value_or ("?"), lang);
                EXPECT_EQ (r.allOctaves.value_or (! all), all);

                const auto& a = original->source;
                const auto& b = restored.source;
                // The fields of the other source kinds are compared too, so a restore that fills
                // in the wrong ones fails.
                EXPECT_EQ (b.kind, a.kind);
                EXPECT_EQ (b.makamIndex, a.makamIndex);
                EXPECT_EQ (b.sclName, a.sclName);
                ASSERT_EQ (b.sclDegrees.size(), a.sclDegrees.size());
                for (size_t k = 0; k < a.sclDegrees.size(); ++k)
                    EXPECT_NEAR (b.sclDegrees[k], a.sclDegrees[k], 1e-9);
                EXPECT_EQ (b.presetName, a.presetName);
                EXPECT_EQ (b.presetFamily, a.presetFamily);
                EXPECT_EQ (b.presetFile, a.presetFile);
                for (int k = 0; k < 12; ++k)
                    EXPECT_NEAR (b.presetCents[k], a.presetCents[k], 1e-9);

                EXPECT_EQ (restored.karar, original->karar);
                EXPECT_EQ (restored.octave, original->octave);
                EXPECT_EQ (restored.selectedNote, original->selectedNote);
                // An edit of all octaves can push keys past what is ever played; the state
                // keeps what is played.
                for (size_t k = 0; k < 128; ++k)
                    ASSERT_NEAR (restored.keyOffsets[k], clampOffset (original->keyOffsets[k]), 1e-9) << k;
            }
        }
    }
}

TEST (UiStateCodec, WritesTheFieldsInOrderWithIntegersWhereTheReaderWantsThem)
{
    TuningModel m;
    // The whole beginning is compared as text, so the order of the fields counts, and so does 0
    // instead of 0.0: the reader refuses a tonic written as 5.0.
    const auto json = juce::JSON::toString (buildUiState (m, true, "en"), true);
    EXPECT_TRUE (json.startsWith ("{\"v\": 1, \"src\": {\"type\": \"makam\", \"i\": 0}, \"tonic\": 0, \"sel\": 64, \"oct\": 4, \"all\": true, \"offsets\": ["))
        << json;
    // The offsets array closes right before lang, so a new field between them or after lang breaks
    // this check.
    EXPECT_TRUE (json.endsWith ("], \"lang\": \"en\"}")) << json;
}

TEST (UiStateCodec, WrongVersionOrShapeChangesNothing)
{
    const char* states[] = {
        R"({"v": 2, "tonic": 5, "oct": 2, "lang": "tr"})",
        R"({"v": 0, "tonic": 5})",
        R"({"tonic": 5, "lang": "tr"})",
        R"([1, 2, 3])",
        R"("text")",
        "",
    };

    for (const char* text : states)
    {
        TuningModel m;
        // The hand edit marks the model: if a refused state still reapplied the tuning, key 64
        // would fall from 7 back to its Rast value.
        m.setSelectedCents (7.0, false);
        const auto before = m.keyOffsets;

        // Each text goes in twice, parsed and as a plain string, because restoreUiState takes both
        // and parses a string itself.
        for (const auto& state : { parse (text), juce::var (juce::String (text)) })
        {
            const auto r = restoreUiState (state, m);
            EXPECT_FALSE (r.accepted) << text;
            EXPECT_FALSE (r.language.has_value());
            EXPECT_EQ (m.karar, 0);
            EXPECT_EQ (m.octave, 4);
            EXPECT_EQ (m.keyOffsets, before);
        }
    }

    TuningModel m;
    EXPECT_FALSE (restoreUiState (juce::var(), m).accepted);
    // The version is loose in type but strict in range: "1" and 1.0 count as 1, while 1e300 and
    // 2^32 + 1 are refused.
    EXPECT_TRUE (restoreUiState (juce::String (R"({"v": "1"})"), m).accepted);   // var's own conversion
    EXPECT_TRUE (restoreUiState (juce::String (R"({"v": 1.0})"), m).accepted);
    EXPECT_FALSE (restoreUiState (juce::String (R"({"v": 1e300, "tonic": 5})"), m).accepted);
    EXPECT_FALSE (restoreUiState (juce::String (R"({"v": 4294967297, "tonic": 5})"), m).accepted);   // wraps to 1
    // The refused numbers came with tonic 5 and the accepted states with none, so the tonic has to
    // stay 0.
    EXPECT_EQ (m.karar, 0);
}

TEST (UiStateCodec, HostileStateTextsAreIgnoredWithoutACrash)
{
    // Two texts nest far too deep without ever closing. In the second, a quote after the minus
    // could make the 65000 brackets look like the inside of a string and go uncounted. The third
    // is well-formed and has version 1, yet its 70 nested objects get the whole state refused, and
    // so does the number of 5000 digits in the fourth. That differs from an ordinary bad field,
    // which is just skipped.
    const juce::String texts[] = {
        juce::String::repeatedString ("[", 100000),
        "[-\"," + juce::String::repeatedString ("[", 65000),
        R"({"v": 1, "tonic": 5, "x": )" + juce::String::repeatedString ("{\"a\":", 70) + "0" + juce::String::repeatedString ("}", 70) + "}",
        R"({"v": 1, "tonic": )" + juce::String::repeatedString ("9", 5000) + "}",
    };
    for (const auto& text : texts)
    {
        TuningModel m;
        const auto before = m.keyOffsets;
        EXPECT_FALSE (restoreUiState (text, m).accepted) << text.substring (0, 40);
        // The third text has tonic 5 ahead of the deep nesting, so a reader that kept the part
        // before it would leave 5 here.
        EXPECT_EQ (m.karar, 0);
        EXPECT_EQ (m.keyOffsets, before);
    }
}

TEST (UiStateCodec, EachFieldIsCheckedOnItsOwn)
{
    // The offsets need exactly one number per key: 127 are ignored as a whole, 128 are taken.
    const auto offsets127 = numbers (127, 1.5), offsets128 = numbers (128, 1.5);
    const auto degrees1025 = numbers (1025, 100.0);

    struct Case
    {
        juce::String fields;          // spliced into {"v": 1, ...}
        TuningSource::Kind kind;
        // The model expected after the restore. A skipped field keeps the fresh model's value:
        // makam 0, tonic 0, octave 4, note 64.
        int makam, karar, octave, selected;
        // keyOffsets[64], whichever note is selected. It shows whether the source and tonic were
        // applied, or the saved offsets in their place.
        double key64;
    };

    // E is 17 of the 53 steps: 17 * 1200 / 53 = 384.9057 cents, less the 400 of equal temperament.
    const double rastE = -15.0943396226415;   // E4 of Rast on C
    // The makam index may be 24, 24.0 or "24", but the tonic and the selection must be written as
    // integers. 4294967320 is 2^32 + 24 and would turn into a valid 24 if cut to 32 bits. Octave 2
    // covers keys 36 to 47: note 40 is kept, while 50 or no note at all gives 40, the default 64
    // moved down two octaves. With tonic 4, key 64 is the tonic itself, hence offset 0. A Scala
    // source keeps the stored tonic 3 although it does not use it.
    const Case cases[] = {
        { "",                                                     TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("src": {"type": "makam", "i": 25})",                 TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("src": {"type": "makam", "i": -1})",                 TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("src": {"type": "makam", "i": 24})",                 TuningSource::Kind::makam, 24, 0, 4, 64, 0.0 },
        { R"("src": {"type": "fancy", "i": 3})",                  TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        // Numbers beyond int are refused before any conversion (a cast would be undefined).
        { R"("src": {"type": "makam", "i": 1e300})",              TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("src": {"type": "makam", "i": -1e300})",             TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("src": {"type": "makam", "i": 4294967320})",         TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("src": {"type": "makam", "i": "99999999999999999999999"})", TuningSource::Kind::makam, 0, 0, 4, 64, rastE },
        { R"("src": {"type": "makam", "i": 24.0})",               TuningSource::Kind::makam, 24, 0, 4, 64, 0.0 },
        { R"("src": {"type": "makam", "i": "24"})",               TuningSource::Kind::makam, 24, 0, 4, 64, 0.0 },
        { R"("src": {"type": ["makam"], "i": 24})",               TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("src": {"type": "scl", "degrees": []})",             TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { "\"src\": {\"type\": \"scl\", \"degrees\": " + degrees1025 + "}", TuningSource::Kind::makam, 0, 0, 4, 64, rastE },
        { R"("src": {"type": "scl", "degrees": [100, "200"]})",   TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("src": {"type": "scl", "degrees": [100]}, "tonic": 3)", TuningSource::Kind::scala, 0, 3, 4, 64, 0.0 },
        { R"("src": {"type": "preset", "cents": [0,100,200]})",   TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("tonic": 5.0)",                                      TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("tonic": "5")",                                      TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("tonic": 12)",                                       TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("tonic": 4)",                                        TuningSource::Kind::makam, 0,  4, 4, 64, 0.0 },
        { R"("oct": 9, "sel": 64)",                               TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("oct": -2)",                                         TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("oct": 2, "sel": 40)",                               TuningSource::Kind::makam, 0,  0, 2, 40, rastE },
        { R"("oct": 2, "sel": 50)",                               TuningSource::Kind::makam, 0,  0, 2, 40, rastE },
        { R"("oct": 2)",                                          TuningSource::Kind::makam, 0,  0, 2, 40, rastE },
        { R"("oct": -1, "sel": 11)",                              TuningSource::Kind::makam, 0,  0, -1, 11, rastE },
        { R"("sel": 70.0)",                                       TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { R"("sel": 71)",                                         TuningSource::Kind::makam, 0,  0, 4, 71, rastE },
        { "\"offsets\": " + offsets127,                           TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        { "\"offsets\": " + offsets128,                           TuningSource::Kind::makam, 0,  0, 4, 64, 1.5 },
        { R"("offsets": "none")",                                 TuningSource::Kind::makam, 0,  0, 4, 64, rastE },
        // Offsets are limited as every played offset is, so 1e308 is neither shown nor saved back.
        { "\"offsets\": " + numbers (128, 1e308),                   TuningSource::Kind::makam, 0,  0, 4, 64, 6400.0 },
        { "\"offsets\": " + numbers (128, -1e308),                  TuningSource::Kind::makam, 0,  0, 4, 64, -6400.0 },
    };

    for (const auto& c : cases)
    {
        // An empty case leaves {"v": 1}, which is a complete state: the version alone is enough to
        // be accepted.
        const auto text = "{\"v\": 1" + (c.fields.isEmpty() ? juce::String() : ", " + c.fields) + "}";
        // Cut to 120 characters because some cases hold arrays of up to 1025 numbers.
        SCOPED_TRACE (text.substring (0, 120).toStdString());

        TuningModel m;
        const auto r = restoreUiState (juce::JSON::parse (text), m);
        // A bad field must not turn into a refusal, so this holds for the whole table.
        ASSERT_TRUE (r.accepted);
        EXPECT_EQ (m.source.kind, c.kind);
        EXPECT_EQ (m.source.makamIndex, c.makam);
        EXPECT_EQ (m.karar, c.karar);
        EXPECT_EQ (m.octave, c.octave);
        EXPECT_EQ (m.selectedNote, c.selected);
        EXPECT_NEAR (m.keyOffsets[64], c.key64, 1e-9);
        // No case carries a language or a switch, and restoreUiState must report them as absent
        // instead of making up a default.
        EXPECT_FALSE (r.language.has_value());
        EXPECT_FALSE (r.allOctaves.has_value());
    }
}

TEST (UiStateCodec, RejectedSourceStillLetsTheOtherFieldsApply)
{
    TuningModel m;
    // The string "x" spoils the whole degree list, so the source stays Rast. Octave 3 covers keys
    // 48 to 59, so note 50 is kept here, though the same note is replaced when the octave is 2.
    // The empty offsets array has the wrong length and does not stop the other fields.
    const auto r = restoreUiState (parse (R"({"v": 1, "src": {"type": "scl", "degrees": [1, "x"]},
        "tonic": 7, "oct": 3, "sel": 50, "all": false, "lang": "tr", "offsets": )" "[]" "}"), m);

    ASSERT_TRUE (r.accepted);
    EXPECT_EQ (m.source.kind, TuningSource::Kind::makam);
    EXPECT_EQ (m.karar, 7);
    EXPECT_EQ (m.octave, 3);
    EXPECT_EQ (m.selectedNote, 50);
    EXPECT_EQ (r.allOctaves, std::optional<bool> (false));
    EXPECT_EQ (r.language, std::optional<juce::String> ("tr"));
}

TEST (UiStateCodec, LanguageAndSwitchNeedTheirOwnTypes)
{
    // std::nullopt means the field was in the state but not taken.
    struct Case { const char* fields; std::optional<juce::String> lang; std::optional<bool> all; };
    // The language must match exactly, so "TR" is refused beside "tr", and the switch must be a
    // real boolean: neither 1 nor "yes" counts as true.
    const Case cases[] = {
        { R"("lang": "de", "all": "yes")", std::nullopt, std::nullopt },
        { R"("lang": "TR", "all": 1)",     std::nullopt, std::nullopt },
        { R"("lang": "tr", "all": true)",  juce::String ("tr"), true },
        { R"("lang": "en", "all": false)", juce::String ("en"), false },
    };

    for (const auto& c : cases)
    {
        TuningModel m;
        const auto r = restoreUiState (juce::JSON::parse (juce::String ("{\"v\": 1, ") + c.fields + "}"), m);
        // Comparing the optionals checks presence and value at once.
        EXPECT_EQ (r.language, c.lang) << c.fields;
        EXPECT_EQ (r.allOctaves, c.all) << c.fields;
    }
}

TEST (UiStateCodec, PresetSourceFieldsAreTidied)
{
    // This letter takes two bytes in UTF-8, so the limit of 80 is seen to count characters and
    // cannot cut one in half.
    const auto longName = juce::String::repeatedString ("ş", 100);
    const auto state = "{\"v\": 1, \"src\": {\"type\": \"preset\", \"name\": \"" + longName
                     + "\", \"family\": \"scl\", \"file\": \"relative/p.json\", \"cents\": [0,100,200,300,400,500,600,700,800,900,1000,-4800]}}";

    TuningModel m;
    ASSERT_TRUE (restoreUiState (juce::JSON::parse (state), m).accepted);
    EXPECT_EQ (m.source.kind, TuningSource::Kind::preset);
    EXPECT_EQ (m.source.presetName, longName.substring (0, 80));
    EXPECT_EQ (m.source.presetFamily, "tr");
    // The path in the state is relative, so no file is kept.
    EXPECT_EQ (m.source.presetFile, juce::File());
    // Key 71 is 11 semitones above the tonic: -4800 - 1100 = -5900. A preset may therefore go past
    // the 4800 limit of a typed value, as long as it stays within the 6400 of a restored offset.
    EXPECT_DOUBLE_EQ (m.keyOffsets[71], -4800.0 - 1100.0);

    TuningModel n;
    // A scale needs some name to show, so an empty one is replaced by ".scl".
    ASSERT_TRUE (restoreUiState (juce::JSON::parse (R"({"v": 1, "src": {"type": "scl", "name": "", "degrees": [1200]}})"), n).accepted);
    EXPECT_EQ (n.source.sclName, ".scl");

    // Texts of another type count as missing: an object would read "Object 0x...".
    TuningModel o;
    // The path is absolute and the family is a known one, so they are dropped here purely for
    // being wrapped in arrays. The cents are good, so the preset itself still applies.
    ASSERT_TRUE (restoreUiState (juce::JSON::parse (R"({"v": 1, "src": {"type": "preset", "name": {"a": 1}, "family": ["ar"],
        "file": ["/abs/p.json"], "cents": [0,100,200,300,400,500,600,700,800,900,1000,1100]}})"), o).accepted);
    EXPECT_EQ (o.source.kind, TuningSource::Kind::preset);
    EXPECT_EQ (o.source.presetName, "");
    EXPECT_EQ (o.source.presetFamily, "tr");
    EXPECT_EQ (o.source.presetFile, juce::File());
    TuningModel q;
    ASSERT_TRUE (restoreUiState (juce::JSON::parse (R"({"v": 1, "src": {"type": "scl", "name": [1], "degrees": [1200]}})"), q).accepted);
    EXPECT_EQ (q.source.sclName, ".scl");
}

TEST (UiStateCodec, NumberReaders)
{
    // The list starts with a value in it, to show that a successful read replaces the content and
    // does not append to it.
    std::vector<double> out { 9.0 };
    EXPECT_TRUE (numbersFromVar (parse ("[]"), out));
    EXPECT_TRUE (out.empty());
    // Integers and fractions may be mixed, and an integer too large for 32 bits still arrives
    // exactly as a double.
    EXPECT_TRUE (numbersFromVar (parse ("[1, 2.5, 12345678901234]"), out));
    EXPECT_EQ (out, (std::vector<double> { 1.0, 2.5, 12345678901234.0 }));

    // JSON has no way to write NaN or infinity, so those two lists are built directly as vars.
    // Booleans and nulls are refused although a var could convert them to numbers, and a bare 3 is
    // not a list.
    for (const auto& bad : { parse ("[1, true]"), parse ("[1, null]"), parse ("[[1]]"), parse ("{}"), juce::var (3),
                             juce::var (juce::Array<juce::var> { 1.0, std::nan ("") }),
                             juce::var (juce::Array<juce::var> { std::numeric_limits<double>::infinity() }) })
    {
        // Filled again for each case: a failed read must leave the caller's list as it was, even
        // when good numbers came before the bad one.
        out = { 9.0 };
        EXPECT_FALSE (numbersFromVar (bad, out));
        EXPECT_EQ (out, std::vector<double> { 9.0 });
    }
}
