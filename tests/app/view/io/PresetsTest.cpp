/*
 * Saves, lists, reads and deletes preset files in a home folder of the test's own, and checks both
 * the bytes on disk and the entries read back. Good files come from writePresetFile; damaged or
 * foreign ones are written raw, past its checks, so that the reader meets them as they are. The
 * list starts with the built-in "Empty" entry, which has no file, and continues with the readable
 * presets sorted by name. What the writer accepts must also pass the reader: cents within ±4800
 * and a file of at most 65536 bytes.
 */
#include "TempHome.h"

#include "Presets.h"
#include "SafeJson.h"

#include <algorithm>
#include <sys/stat.h>
#include <thread>
#include <future>

namespace
{
    // The cents are uneven on purpose of the round trip but stay in range: key 11 gets 1100 + 11 *
    // 8.377 = 1192.15, so a preset made here can be saved unless a test changes it.
    PresetEntry makePreset (const juce::String& name, int karar = 0, const juce::String& family = "tr")
    {
        PresetEntry p;
        p.name = name;
        p.base = "Rast";
        p.family = family;
        p.karar = karar;
        for (int k = 0; k < 12; ++k)
            p.cents[k] = 100.0 * k + 1200.0 / 53.0 * 0.37 * k;
        return p;
    }

    // Keeps the order of the list and its "Empty" entry, so comparing the names also checks the
    // sorting.
    juce::StringArray namesOf (const std::vector<PresetEntry>& list)
    {
        juce::StringArray names;
        for (const auto& e : list)
            names.add (e.name);
        return names;
    }

    // juce::String's plain constructor from const char* is meant for ASCII, so literals with
    // Turkish letters go through here.
    juce::String u8 (const char* s) { return juce::String::fromUTF8 (s); }

    // The fields without the braces around them, so that a case can append fields, repeat one or
    // break off in the middle. It has no name, which makes the reader fall back to the file name.
    const char* validBody = "\"type\": \"varnoth-drem-preset\", \"karar\": 2, "
                            "\"cents\": [0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100]";
}

// The presets folder does not exist when a test begins; a save or writeRaw brings it into being.
// Some tests write raw files first, so writeBytes has to create missing parent folders.
class Presets : public TempHome
{
protected:
    juce::File folder() const { return defaultPresetsFolder(); }
    // Calls listPresets anew each time, so a test sees the files written or removed since the last
    // call.
    std::vector<PresetEntry> list() const { return listPresets (folder(), "Empty", "Every key 0"); }
    void writeRaw (const juce::String& fileName, const std::string& text) { writeBytes (folder().getChildFile (fileName), text); }
};

TEST_F (Presets, FolderLivesInTheUsersConfigFolder)
{
    EXPECT_EQ (folder().getFullPathName(), home.getFullPathName() + "/.config/Varnoth Audio/Brisqualen/Presets");
}

TEST_F (Presets, SavedPresetsListInNaturalNameOrderAfterTheEmptyEntry)
{
    EXPECT_EQ (namesOf (list()), juce::StringArray ("Empty"));   // no folder yet

    // Saved out of order and in mixed case. A plain text comparison would put "preset 10" before
    // "preset 2"; the expected order compares the digits as numbers and ignores case.
    for (auto name : { "preset 10", "Preset 2", "preset 1" })
        ASSERT_TRUE (writePresetFile (folder(), makePreset (name)));

    const auto entries = list();
    EXPECT_EQ (namesOf (entries), juce::StringArray ("Empty", "preset 1", "Preset 2", "preset 10"));
    // An empty File marks the built-in entry; removePresetFile refuses such a File.
    EXPECT_EQ (entries[0].file, juce::File());
    EXPECT_EQ (entries[0].family, "");
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ (entries[0].cents[k], 100.0 * k);
}

TEST_F (Presets, SavedFileHasTheFixedShapeAndLoadsBack)
{
    auto p = makePreset ("Hicaz mine", 2, "ar");
    // Fourteen decimals must survive in the text, while the whole numbers below must still be
    // written with ".0".
    p.cents[0] = -15.09433962264151;
    p.cents[1] = 100.0;
    p.cents[11] = 1100.0;
    const auto file = writePresetFile (folder(), p);
    ASSERT_TRUE (file);
    EXPECT_EQ (file->getFileName(), "Hicaz mine.json");

    const auto bytes = readBytes (*file);
    // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
    // with" test that pins the field order, the indentation and the line ends.
    EXPECT_EQ (bytes.rfind ("{\r\n  \"type\": \"varnoth-drem-preset\",\r\n  \"v\": 1,\r\n  \"name\": \"Hicaz mine\",\r\n"
                            "  \"base\": \"Rast\",\r\n  \"family\": \"ar\",\r\n  \"karar\": 2,\r\n  \"cents\": [\r\n"
                            "    -15.09433962264151,\r\n    100.0,\r\n", 0), 0u) << bytes;
    const std::string tail = "    1100.0\r\n  ]\r\n}\r\n";
    EXPECT_EQ (bytes.substr (bytes.size() - tail.size()), tail);
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n')
            ASSERT_EQ (bytes[i - 1], '\r') << "bare line feed at " << i;

    const auto read = readPresetFile (*file);
    ASSERT_TRUE (read);
    EXPECT_EQ (read->name, "Hicaz mine");
    EXPECT_EQ (read->base, "Rast");
    EXPECT_EQ (read->family, "ar");
    EXPECT_EQ (read->karar, 2);
    // The values went through decimal text, so a tiny rounding error is allowed, far below any
    // pitch difference that could be heard.
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR (read->cents[k], p.cents[k], 1e-11) << k;
}

TEST_F (Presets, TurkishNamesRoundTripByteExactly)
{
    // The literal is split after \x9f because a hex escape takes in each hex digit that follows
    // it, and the "a" of "ak" is one.
    const auto name = u8 ("U\xc5\x9f\xc5\x9f""ak \xc4\xb0stanbul \xc3\xa7\xc4\x9f\xc4\xb1\xc3\xb6\xc3\xbc");
    auto p = makePreset (name);
    p.base = u8 ("H\xc3\xbcseyni");
    const auto file = writePresetFile (folder(), p);
    ASSERT_TRUE (file);

    EXPECT_EQ (file->getFileName().toStdString(), name.toStdString() + ".json");
    EXPECT_TRUE (folder().getChildFile (name + ".json").existsAsFile());

    const auto bytes = readBytes (*file);
    EXPECT_NE (bytes.find ("\"name\": \"" + name.toStdString() + "\""), std::string::npos);
    EXPECT_NE (bytes.find ("\"base\": \"H\xc3\xbcseyni\""), std::string::npos);
    EXPECT_EQ (bytes.find ("\\u"), std::string::npos);
    // The cast matters where char is signed: there the byte 0xef would read as -17 and differ from
    // 239 even if the mark were present.
    EXPECT_NE ((unsigned char) bytes[0], 0xef);   // no byte-order mark

    const auto entries = list();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[1].name.toStdString(), name.toStdString());
    EXPECT_EQ (entries[1].base.toStdString(), p.base.toStdString());
}

TEST_F (Presets, NamesAreTrimmedCutAndMappedToLegalFileNames)
{
    auto a = writePresetFile (folder(), makePreset ("  spaced out  "));
    ASSERT_TRUE (a);
    EXPECT_EQ (a->getFileName(), "spaced out.json");
    EXPECT_EQ (readPresetFile (*a)->name, "spaced out");

    // 85 characters with a blank as the 80th: stored with it, listed trimmed.
    const auto longName = juce::String::repeatedString ("x", 79) + " " + "tail!";
    auto b = writePresetFile (folder(), makePreset (longName));
    ASSERT_TRUE (b);
    // The closing quote directly after the blank shows that the cut falls at 80 characters and
    // that the writer trims before the cut, not after it.
    EXPECT_NE (readBytes (*b).find ("\"" + juce::String::repeatedString ("x", 79).toStdString() + " \""), std::string::npos);

    // Names never leave the presets folder.
    for (auto evil : { "../../evil", "..", "/etc/passwd", "a\\..\\..\\b" })
    {
        // Separators are dropped from the file name, so what remains is one plain name that cannot
        // lead to another folder.
        const auto f = writePresetFile (folder(), makePreset (evil));
        ASSERT_TRUE (f) << evil;
        EXPECT_EQ (f->getParentDirectory(), folder()) << evil;
    }
    EXPECT_FALSE (home.getChildFile ("evil.json").exists());
    EXPECT_FALSE (home.getChildFile (".config/evil.json").exists());
}

TEST_F (Presets, SaveNeverReplacesAnotherPresetsFile)
{
    // Saves in order: the file each one lands in, and the names listed afterwards.
    struct Save { const char* name; int karar; const char* file; };
    const struct Case { const char* what; std::vector<Save> saves; juce::StringArray listed; } cases[] = {
        { "a colliding name takes the next free file",
          { { "Rast mine", 1, "Rast mine.json" }, { "Rast: mine", 2, "Rast mine (2).json" }, { "Rast? mine", 3, "Rast mine (3).json" } },
          { "Empty", "Rast mine", "Rast: mine", "Rast? mine" } },
        { "the same name again replaces its own file",
          { { "Rast mine", 1, "Rast mine.json" }, { "Rast: mine", 2, "Rast mine (2).json" },
            { "Rast: mine", 5, "Rast mine (2).json" }, { " Rast mine ", 6, "Rast mine.json" } },
          { "Empty", "Rast mine", "Rast: mine" } },
        { "names with nothing left share the visible fallback",
          { { "???", 1, "Preset.json" }, { "..", 2, "Preset (2).json" }, { "???", 3, "Preset.json" }, { "Preset", 4, "Preset (3).json" } },
          { "Empty", "..", "???", "Preset" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The order counts: each save meets the files that the earlier ones left.
        for (const auto& save : c.saves)
        {
            const auto file = writePresetFile (folder(), makePreset (save.name, save.karar));
            ASSERT_TRUE (file) << save.name;
            EXPECT_EQ (file->getFileName(), save.file) << save.name;
            // A repeated name comes with a different karar, so reading it back shows that this
            // save reached the file and not an older one.
            EXPECT_EQ (readPresetFile (*file)->karar, save.karar) << save.name;
        }
        EXPECT_EQ (namesOf (list()), c.listed);
        // Otherwise the next case would find these files and number its own differently.
        ASSERT_TRUE (folder().deleteRecursively());
    }
}

TEST_F (Presets, SaveKeepsFilesThatAreNoPresetOfTheName)
{
    // A file the list leaves out, one without a name (listed under its file name, "AB") and a
    // folder: none is replaced or listed twice.
    writeRaw ("AB.json", "not json at all");
    writeRaw ("AB (2).json", std::string ("{") + validBody + "}");
    ASSERT_TRUE (folder().getChildFile ("AB (3).json").createDirectory());

    // "A/B" maps to "AB". AB.json is not a preset, "AB (2).json" counts as the preset "AB (2)",
    // and "AB (3).json" is a folder, so the first free name is "AB (4).json".
    const auto file = writePresetFile (folder(), makePreset ("A/B", 7));
    ASSERT_TRUE (file);
    EXPECT_EQ (file->getFileName(), "AB (4).json");
    EXPECT_EQ (readBytes (folder().getChildFile ("AB.json")), "not json at all");
    EXPECT_EQ (namesOf (list()), juce::StringArray ("Empty", "A/B", "AB (2)"));

    // The nameless file is listed as "AB (2)", so a save of that name may replace it.
    EXPECT_EQ (writePresetFile (folder(), makePreset ("AB (2)", 9))->getFileName(), "AB (2).json");
}

TEST_F (Presets, OnlyVisibleFilesAreListed)
{
    ASSERT_TRUE (writePresetFile (folder(), makePreset ("Rast mine")));
    // What a save killed before its rename leaves: a whole preset in a hidden temporary file.
    writeRaw (".Rast mine_temp1a2b3c4d.json", readBytes (folder().getChildFile ("Rast mine.json")));
    // The content is a complete preset with a name, so the leading dot alone must keep it off the
    // list.
    writeRaw (".json", std::string ("{") + validBody + ", \"name\": \"hidden\"}");

    EXPECT_EQ (namesOf (list()), juce::StringArray ("Empty", "Rast mine"));

    // A save leaves no temporary file behind.
    ASSERT_TRUE (writePresetFile (folder(), makePreset ("Rast mine", 4)));
    // The search includes hidden files: the saved preset and the two written raw above. A
    // temporary file left by the save would be a fourth.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*").size(), 3);
}

TEST_F (Presets, SaveRefusesWhatWouldNotLoadBack)
{
    EXPECT_FALSE (writePresetFile (folder(), makePreset ("")));
    EXPECT_FALSE (writePresetFile (folder(), makePreset ("   \t ")));
    EXPECT_FALSE (folder().exists());   // nothing made for a refused save

    // The editor allows offsets up to ±4800; 100·k plus such an offset can leave the reader's range.
    auto high = makePreset ("too high");
    // 5100 cents, above the limit of 4800, although the offset of 4000 is one the editor allows.
    high.cents[11] = 1100.0 + 4000.0;
    EXPECT_FALSE (writePresetFile (folder(), high));
    auto low = makePreset ("too low");
    low.cents[0] = -4800.0000001;
    EXPECT_FALSE (writePresetFile (folder(), low));
    auto edge = makePreset ("edge");
    // Both limits themselves are allowed, while the value just 1e-7 below -4800 above is refused.
    edge.cents[0] = -4800.0;
    edge.cents[11] = 4800.0;
    EXPECT_TRUE (writePresetFile (folder(), edge));
    auto nan = makePreset ("nan");
    // NaN compares false with everything, so a test for "below -4800 or above 4800" would let it
    // through; it has to be refused as not finite.
    nan.cents[4] = std::nan ("");
    EXPECT_FALSE (writePresetFile (folder(), nan));

    EXPECT_EQ (namesOf (list()), juce::StringArray ("Empty", "edge"));
}

TEST_F (Presets, LongBaseIsCutSoTheFileStaysReadable)
{
    auto p = makePreset ("from a big scale");
    // Uncut, this text alone would exceed the 65536 bytes the reader accepts, and the saved preset
    // would vanish from the list.
    p.base = juce::String::repeatedString ("d", 200000);
    const auto file = writePresetFile (folder(), p);
    ASSERT_TRUE (file);
    EXPECT_EQ (readPresetFile (*file)->base.length(), 80);
}

TEST_F (Presets, SaveFailsWhenTheFolderCannotBeMade)
{
    // A file where the folder "Brisqualen" should be.
    writeBytes (home.getChildFile (".config/Varnoth Audio/Brisqualen"), "x");
    EXPECT_FALSE (writePresetFile (folder(), makePreset ("x")));
}

TEST_F (Presets, FilesTheReaderRefusesAreLeftOut)
{
    struct Case { const char* file; std::string text; bool listed; };
    const std::string pad (65536, ' ');
    // Pads a valid preset with trailing blanks, which JSON ignores, so that size is the one
    // difference between the files made here. The total must not be smaller than the text, because
    // the subtraction is unsigned.
    const auto sized = [] (size_t total)
    {
        std::string t = std::string ("{") + validBody + ", \"name\": \"sized\"}";
        return t + std::string (total - t.size(), ' ');
    };
    // Each refused row is meant to fail for one reason. 65536 bytes pass and 65537 do not.
    // "marker.json" repeats the type in other capitals, so a right first value is not enough. A
    // karar of 3.0 is refused although it is whole. 18446744073709551616 is 2^64, which would wrap
    // to 0 in 64 bits and look valid. 1e999 is beyond a double and would become infinite. The
    // deeply nested files fit the size limit, so the depth itself has to be caught before a
    // recursive parser exhausts the stack.
    const Case cases[] = {
        { "ok.json",          std::string ("{") + validBody + ", \"name\": \"ok\"}", true },
        { "edge.json",        "{\"type\": \"varnoth-drem-preset\", \"name\": \"edge\", \"karar\": 11, "
                              "\"cents\": [-4800, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 4800]}", true },
        { "exact.json",       sized (65536), true },
        { "over.json",        sized (65537), false },
        { "malformed.json",   std::string ("{") + validBody + ", \"name\": ", false },
        { "notobject.json",   "[1, 2, 3]", false },
        { "empty.json",       "", false },
        { "marker.json",      std::string ("{") + validBody + ", \"type\": \"Varnoth-Drem-Preset\"}", false },
        { "nomarker.json",    "{\"karar\": 0, \"cents\": [0,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "eleven.json",      "{\"type\": \"varnoth-drem-preset\", \"karar\": 0, \"cents\": [0,100,200,300,400,500,600,700,800,900,1000]}", false },
        { "thirteen.json",    "{\"type\": \"varnoth-drem-preset\", \"karar\": 0, \"cents\": [0,100,200,300,400,500,600,700,800,900,1000,1100,1200]}", false },
        { "beyond.json",      "{\"type\": \"varnoth-drem-preset\", \"karar\": 0, \"cents\": [4800.5,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "stringcent.json",  "{\"type\": \"varnoth-drem-preset\", \"karar\": 0, \"cents\": [\"0\",100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "boolcent.json",    "{\"type\": \"varnoth-drem-preset\", \"karar\": 0, \"cents\": [true,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "karar12.json",     "{\"type\": \"varnoth-drem-preset\", \"karar\": 12, \"cents\": [0,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "kararneg.json",    "{\"type\": \"varnoth-drem-preset\", \"karar\": -1, \"cents\": [0,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "kararreal.json",   "{\"type\": \"varnoth-drem-preset\", \"karar\": 3.0, \"cents\": [0,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "kararstr.json",    "{\"type\": \"varnoth-drem-preset\", \"karar\": \"5\", \"cents\": [0,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "nokarar.json",     "{\"type\": \"varnoth-drem-preset\", \"cents\": [0,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "deep.json",        std::string (65536, '['), false },
        { "deepobj.json",     "{\"a\": " + std::string (30000, '[') + "}", false },
        // A "-" once swallowed the quote and hid the depth; 5000 nines once wrapped to -1.
        { "minusquote.json",  "[-\"," + std::string (65000, '['), false },
        { "minusbody.json",   std::string ("{") + validBody + ", \"x\": [-\"," + std::string (60000, '[') + "}", false },
        { "nines.json",       "{\"type\": \"varnoth-drem-preset\", \"karar\": 0, \"cents\": [" + std::string (5000, '9')
                              + ",100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "bigkarar.json",    "{\"type\": \"varnoth-drem-preset\", \"karar\": 18446744073709551616, "
                              "\"cents\": [0,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "infcent.json",     "{\"type\": \"varnoth-drem-preset\", \"karar\": 0, \"cents\": [1e999,100,200,300,400,500,600,700,800,900,1000,1100]}", false },
        { "bom.json",         "\xef\xbb\xbf{" + std::string (validBody) + ", \"name\": \"bom\"}", true },
        { "notjson.txt",      std::string ("{") + validBody + ", \"name\": \"txt\"}", false },
    };
    // The whole set is on disk before the one listing below, so a refused file must not keep the
    // good ones from being listed either.
    for (const auto& c : cases)
        writeRaw (c.file, c.text);

    juce::StringArray expected ("Empty");
    for (const auto& c : cases)
        if (c.listed)
        {
            // The good files carry their own file name as the stored name, apart from exact.json,
            // which sized() names "sized". Comparing through std::string compares the text and not
            // the pointers.
            expected.add (c.file == std::string ("exact.json") ? juce::String ("sized")
                                                               : juce::String (c.file).upToLastOccurrenceOf (".", false, false));
        }
    juce::StringArray shown = namesOf (list());
    // Drops "Empty" from both sides before sorting; the order of the list is not what is checked
    // here.
    shown.remove (0);
    shown.sort (true);
    expected.remove (0);
    expected.sort (true);
    EXPECT_EQ (shown, expected);
}

TEST_F (Presets, ReadingNeverWaitsOnSpecialFiles)
{
    ASSERT_TRUE (writePresetFile (folder(), makePreset ("real")));
    // Opening a FIFO for reading blocks until someone opens it for writing, and the two devices
    // below never reach an end. Those are links, so the kind of the target has to be checked, not
    // that of the link.
    ASSERT_EQ (mkfifo (folder().getChildFile ("fifo.json").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink ("/dev/zero", folder().getChildFile ("zero.json").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("/dev/urandom", folder().getChildFile ("random.json").getFullPathName().toRawUTF8()), 0);

    // Listing runs on another thread so that a hang shows up as a timeout and a clear message
    // instead of stopping at this call.
    auto pending = std::async (std::launch::async, [this] { return namesOf (list()); });
    ASSERT_EQ (pending.wait_for (std::chrono::seconds (10)), std::future_status::ready) << "listing hangs";
    EXPECT_EQ (pending.get(), juce::StringArray ("Empty", "real"));
}

TEST_F (Presets, NameFallsBackToTheFileName)
{
    writeRaw ("no name.json", std::string ("{") + validBody + "}");
    writeRaw ("blank name.json", std::string ("{") + validBody + ", \"name\": \"   \"}");
    writeRaw ("odd family.json", std::string ("{") + validBody + ", \"name\": \"odd\", \"family\": \"xx\", \"base\": 5}");

    // The sorted names put "odd" at index 3. Its unknown family "xx" becomes "tr", and its karar
    // of 2 from validBody survives: a bad optional field does not cost the preset its other
    // values.
    const auto entries = list();
    EXPECT_EQ (namesOf (entries), juce::StringArray ("Empty", "blank name", "no name", "odd"));
    EXPECT_EQ (entries[3].family, "tr");
    EXPECT_EQ (entries[3].base, "");   // a number is no text: missing
    EXPECT_EQ (entries[3].karar, 2);
}

TEST_F (Presets, FieldsOfTheWrongTypeCountAsMissing)
{
    // A field of the wrong type gets the same default as an absent one: the name comes from the
    // file name, the base is empty and the family is "tr". The last row has proper strings and
    // shows that those are kept.
    const struct { const char* file; const char* fields; const char* name; const char* base; const char* family; } cases[] = {
        { "object name.json", "\"name\": {\"a\": 1}, \"base\": [1, 2]",       "object name", "",     "tr" },
        { "array name.json",  "\"name\": [\"x\"], \"base\": {}",              "array name",  "",     "tr" },
        { "number name.json", "\"name\": 12, \"base\": true, \"family\": [\"ar\"]", "number name", "",     "tr" },
        { "strings.json",     "\"name\": \"ok\", \"base\": \"Hicaz\", \"family\": \"ar\"", "ok",          "Hicaz", "ar" },
    };
    for (const auto& c : cases)
        writeRaw (c.file, std::string ("{") + validBody + ", " + c.fields + "}");

    const auto entries = list();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // Looked up by file, since the name is one of the values under test.
        const auto e = std::find_if (entries.begin(), entries.end(),
                                     [&] (const PresetEntry& p) { return p.file.getFileName() == c.file; });
        ASSERT_NE (e, entries.end());
        EXPECT_EQ (e->name, c.name);
        EXPECT_EQ (e->base, c.base);
        EXPECT_EQ (e->family, c.family);
    }
}

TEST_F (Presets, DeleteMovesTheFileToTheTrash)
{
    const auto file = writePresetFile (folder(), makePreset (u8 ("\xc3\x87""argah 1")));
    ASSERT_TRUE (file);
    ASSERT_TRUE (removePresetFile (*file));
    EXPECT_FALSE (file->exists());
    EXPECT_EQ (list().size(), 1u);

    // The trash keeps the file itself under "files" and its original path in a .trashinfo of the
    // same name under "info", which a restore needs.
    const auto trash = home.getChildFile (".local/share/Trash");
    EXPECT_TRUE (trash.getChildFile ("files").getChildFile (file->getFileName()).existsAsFile());
    const auto info = trash.getChildFile ("info").getChildFile (file->getFileName() + ".trashinfo");
    ASSERT_TRUE (info.existsAsFile());
    // The path is percent-encoded by UTF-8 byte: the blank becomes %20 and the first letter, bytes
    // c3 87, becomes %C3%87, while slashes stay. The home path is compared unencoded, so it must
    // hold no character that needs encoding.
    EXPECT_TRUE (info.loadFileAsString().contains ("Path=" + home.getFullPathName() + "/.config/Varnoth%20Audio/Brisqualen/Presets/%C3%87argah%201.json"));

    // Nothing left to delete: a failure, not a success.
    EXPECT_FALSE (removePresetFile (*file));
    EXPECT_FALSE (removePresetFile (juce::File()));
}

TEST_F (Presets, DeleteKeepsTheFileWhenTheBinCannotTakeIt)
{
    const auto file = writePresetFile (folder(), makePreset ("kept"));
    ASSERT_TRUE (file);
    const auto bytes = readBytes (*file);

    // A file where the trash folder should be: the bin cannot take anything.
    writeBytes (home.getChildFile (".local/share/Trash"), "x");
    // When the move fails the delete must fail too, and not fall back to erasing the file for
    // good.
    EXPECT_FALSE (removePresetFile (*file));
    EXPECT_EQ (readBytes (*file), bytes);
    EXPECT_EQ (namesOf (list()), juce::StringArray ("Empty", "kept"));
}

TEST_F (Presets, ParseTwelveCentsAcceptsOnlyTwelveFiniteNumbersInRange)
{
    double out[12] {};
    const auto arr = [] (const char* json) { return juce::JSON::parse (json); };
    // Whole numbers and reals may be mixed, and both limits count as in range.
    EXPECT_TRUE (parseTwelveCents (arr ("[0, 1, 2.5, -4800, 4800, 5, 6, 7, 8, 9, 10, 11]"), out));
    EXPECT_EQ (out[2], 2.5);
    EXPECT_EQ (out[3], -4800.0);
    // This array and the next two do hold twelve elements, so the refusal is due to the last one:
    // null, a nested array, and a value just over the limit.
    EXPECT_FALSE (parseTwelveCents (arr ("[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, null]"), out));
    EXPECT_FALSE (parseTwelveCents (arr ("[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, [1]]"), out));
    EXPECT_FALSE (parseTwelveCents (arr ("[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 4800.001]"), out));
    // Text that looks like a list is not an array, and neither is an empty var.
    EXPECT_FALSE (parseTwelveCents (juce::var ("0,1,2"), out));
    EXPECT_FALSE (parseTwelveCents (juce::var(), out));
}
