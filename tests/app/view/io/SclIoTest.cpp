/*
 * Sends built-in makams through Scala .scl text and back, comparing names and key offsets, and
 * checks which files are refused, how an export is named and what may be dropped. The helpers at
 * the top turn a makam into the twelve cents values an export takes, and turn loaded degrees into
 * key offsets again, so both ends of the trip can be compared in the same unit. File tests use
 * real files below home, because line ends, byte counts and file types decide their outcome.
 */
#include "TempHome.h"

#include "Makams.h"
#include "SclIo.h"

#include <cmath>
#include <sys/stat.h>

namespace
{
    // Cents of the twelve keys from the tonic upwards, counted from the tonic's equal-tempered
    // pitch. The first entry is the tonic key's own offset and need not be 0: Segah on E begins at
    // -15.094.
    std::array<double, 12> twelveCents (int makam, int karar)
    {
        KeyOffsets offsets {};
        makeKeyOffsets (offsets, builtInMakams()[(size_t) makam].cents, karar);
        std::array<double, 12> c {};
        for (int k = 0; k < 12; ++k)
            c[(size_t) k] = 100.0 * k + offsets[(size_t) (60 + karar + k)];
        return c;
    }

    // A scale rooted at key 60: the offsets of keys 60..71 (the view's Scala tuning rule).
    std::array<double, 12> scalaOffsets (const std::vector<double>& degrees)
    {
        // The scale must not be empty: its size is a divisor and its last degree is the period.
        std::array<double, 12> out {};
        const int n = (int) degrees.size();
        for (int i = 60; i < 72; ++i)
        {
            // f counts whole periods above key 60 and k the degree within one; degree 0 is not
            // stored, hence the k - 1. With 240, 480, 720, 960, 1200 key 67 gives f = 1 and k = 2,
            // so the pitch is 6000 + 1200 + 480 = 7680, an offset of 980.
            const int f = (int) std::floor ((i - 60) / (double) n);
            const int k = (i - 60) - n * f;
            const double pitch = 6000.0 + f * degrees.back() + (k == 0 ? 0.0 : degrees[(size_t) k - 1]);
            out[(size_t) (i - 60)] = pitch - 100.0 * i;
        }
        return out;
    }

    juce::String u8 (const char* s) { return juce::String::fromUTF8 (s); }
    juce::String nameOf (const juce::File& f) { return sclLoadName (readSclFile (f), f); }
    // The space after \xb7 has to stay: a hex escape takes in every hex digit that follows it, and
    // the A of AEU is one.
    const char* rastName = "Rast C (53-TET \xc2\xb7 AEU)";
}

class SclIo : public TempHome {};

TEST_F (SclIo, RastOnCExportsTheSeventeenLines)
{
    // The makam's own notes are multiples of 1200/53 cents: D is 9 steps, 203.77358. The tonic is
    // not listed, so the count of 12 covers eleven cents values and the closing octave.
    const auto text = sclExportText ("rast.scl", 0, twelveCents (0, 0), u8 (rastName));
    const auto expected = u8 ("! rast.scl\n"
                              "! Brisqualen \xc2\xb7 karar C, karar key 0.000 cents from 12-TET\n"
                              "Rast C (53-TET \xc2\xb7 AEU)\n"
                              " 12\n"
                              "!\n"
                              " 100.00000\n 203.77358\n 300.00000\n 384.90566\n 498.11321\n 600.00000\n"
                              " 701.88679\n 800.00000\n 905.66038\n 1000.00000\n 1086.79245\n"
                              " 2/1\n");
    EXPECT_EQ (text, expected);
}

TEST_F (SclIo, SegahOnEShowsTheTonicKeysOwnOffset)
{
    // E lies 17 steps of 1200/53 above C, 384.906 cents, which is 15.094 below the 400 of equal
    // temperament.
    const auto text = sclExportText ("segah.scl", 4, twelveCents (8, 4), "Segah E");
    EXPECT_TRUE (text.contains (u8 ("! Brisqualen \xc2\xb7 karar E, karar key -15.094 cents from 12-TET\n")));
    const auto sharp = sclExportText ("x.scl", 1, twelveCents (0, 1), "x");
    EXPECT_TRUE (sharp.contains (u8 ("karar C\xe2\x99\xaf, karar key")));
}

TEST_F (SclIo, RastExportReimportsToTheSameOffsets)
{
    const auto file = home.getChildFile ("rast.scl");
    const auto c = twelveCents (0, 0);
    ASSERT_TRUE (writeSclFile (file, sclExportText (file.getFileName(), 0, c, u8 (rastName))));

    const auto bytes = readBytes (file);
    // Checked on the raw bytes, where a converted line end cannot be hidden by text reading.
    EXPECT_EQ (bytes.find ('\r'), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so a single byte in
    // front of the text fails this.
    EXPECT_EQ (bytes.rfind ("! rast.scl\n", 0), 0u);   // no byte-order mark

    const auto load = readSclFile (file);
    ASSERT_EQ (load.status, SclFileRead::Status::ok);
    EXPECT_EQ (sclLoadName (load, file), u8 (rastName));
    ASSERT_EQ (load.scale.degrees.size(), 12u);

    KeyOffsets original {};
    makeKeyOffsets (original, builtInMakams()[0].cents, 0);
    // The comparison needs a tonic with offset 0, as Rast on C has, because scalaOffsets always
    // puts key 60 at exactly 6000 cents. The tolerance covers the five decimals of the text, which
    // round by at most 0.000005.
    const auto again = scalaOffsets (load.scale.degrees);
    for (int key = 60; key < 72; ++key)
        EXPECT_NEAR (again[(size_t) (key - 60)], original[(size_t) key], 1e-5) << key;
}

TEST_F (SclIo, NamesThatWouldBreakTheFormatStillReadBack)
{
    const auto c = twelveCents (0, 0);
    // A leading ! would turn the description into a comment, and a line break would push its rest
    // into the place of the note count. The empty name must stay last: odd.scl is rewritten on
    // each pass and read once more after the loop.
    const juce::String names[] = { "!bang", "two\nlines", "cr\rlf\r\nend", "\n!both", "" };
    for (const auto& name : names)
    {
        const auto file = home.getChildFile ("odd.scl");
        ASSERT_TRUE (writeSclFile (file, sclExportText ("odd\nname.scl", 0, c, name)));
        const auto load = readSclFile (file);
        ASSERT_EQ (load.status, SclFileRead::Status::ok) << name;
        EXPECT_EQ (load.scale.degrees.size(), 12u) << name;
        EXPECT_FALSE (sclLoadName (load, file).containsAnyOf ("\r\n")) << name;
    }
    EXPECT_EQ (nameOf (home.getChildFile ("odd.scl")), "odd");   // empty description: file name
    ASSERT_TRUE (writeSclFile (home.getChildFile ("b.scl"), sclExportText ("b.scl", 0, c, "!bang")));
    // The name returns unchanged, so whatever keeps it from reading as a comment in the file has
    // to be gone after loading.
    EXPECT_EQ (nameOf (home.getChildFile ("b.scl")), "!bang");
}

TEST_F (SclIo, LoadingKeepsToTheSizeLimitAndRefusesInvalidFiles)
{
    const std::string scale = "! comment\n  My scale  \n 2\n 3/2\n 2/1\n";
    // The padding becomes one long comment line after the last degree, so the scale stays valid at
    // any length. The total must not be below the scale's own size, or the unsigned subtraction
    // wraps.
    const auto sized = [&] (size_t total) { return scale + std::string (total - scale.size(), '!'); };

    writeBytes (home.getChildFile ("exact.scl"), sized (1048576));
    writeBytes (home.getChildFile ("over.scl"), sized (1048577));
    // Three notes are announced and one follows.
    writeBytes (home.getChildFile ("bad.scl"), "desc\n 3\n 100.0\n");
    writeBytes (home.getChildFile ("blank-desc.scl"), "   \n 1\n 2/1\n");

    const auto exact = readSclFile (home.getChildFile ("exact.scl"));
    ASSERT_EQ (exact.status, SclFileRead::Status::ok);
    EXPECT_EQ (sclLoadName (exact, home.getChildFile ("exact.scl")), "My scale");
    EXPECT_NEAR (exact.scale.degrees[0], 701.955, 1e-3);

    EXPECT_EQ (readSclFile (home.getChildFile ("over.scl")).status, SclFileRead::Status::tooLarge);
    EXPECT_EQ (readSclFile (home.getChildFile ("bad.scl")).status, SclFileRead::Status::invalid);
    EXPECT_EQ (readSclFile (home.getChildFile ("missing.scl")).status, SclFileRead::Status::invalid);
    EXPECT_EQ (readSclFile (home).status, SclFileRead::Status::invalid);
    EXPECT_EQ (nameOf (home.getChildFile ("blank-desc.scl")), "blank-desc");

    // A FIFO or a link to an endless device is refused at once.
    ASSERT_EQ (mkfifo (home.getChildFile ("fifo.scl").getFullPathName().toRawUTF8(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
    EXPECT_EQ (readSclFile (home.getChildFile ("fifo.scl")).status, SclFileRead::Status::invalid);
    ASSERT_EQ (symlink ("/dev/zero", home.getChildFile ("zero.scl").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (readSclFile (home.getChildFile ("zero.scl")).status, SclFileRead::Status::invalid);
}

TEST_F (SclIo, ExportTargetGetsTheSclEndingAndAsksBeforeReplacing)
{
    const auto dir = home.getChildFile ("out");
    ASSERT_TRUE (dir.createDirectory());
    struct Case { const char* typed; const char* written; };
    // An ending other than .scl is replaced, not extended, so "a.b" loses its b; an upper-case
    // .SCL is kept as typed.
    for (const auto& c : { Case { "rast", "rast.scl" }, Case { "rast.txt", "rast.scl" },
                           Case { "rast.SCL", "rast.SCL" }, Case { "a.b", "a.scl" } })
        EXPECT_EQ (sclExportTarget (dir.getChildFile (c.typed)).getFileName(), c.written) << c.typed;

    // The dialog warned about "rast" (absent), not about the "rast.scl" that would be replaced.
    EXPECT_FALSE (sclExportNeedsOverwriteCheck (dir.getChildFile ("rast"), dir.getChildFile ("rast.scl")));
    // From here the target exists while the typed "rast" still does not, so the question has to be
    // asked. When the typed name is the target itself, the dialog has already asked.
    writeBytes (dir.getChildFile ("rast.scl"), "old");
    EXPECT_TRUE (sclExportNeedsOverwriteCheck (dir.getChildFile ("rast"), dir.getChildFile ("rast.scl")));
    EXPECT_FALSE (sclExportNeedsOverwriteCheck (dir.getChildFile ("rast.scl"), dir.getChildFile ("rast.scl")));

    EXPECT_EQ (sclSuggestedFileName (u8 (rastName)), u8 (rastName) + ".scl");
    // Characters that cannot stand in a file name are dropped without a substitute.
    EXPECT_EQ (sclSuggestedFileName ("a/b:c"), "abc.scl");
}

TEST_F (SclIo, OnlyASingleSclFileIsAcceptedForDropping)
{
    struct Case { juce::StringArray files; bool accepted; };
    const Case cases[] = {
        { juce::StringArray ("/x/scale.scl"), true },
        { juce::StringArray ("/x/SCALE.SCL"), true },
        { juce::StringArray ("/x/scale.scl.txt"), false },
        { juce::StringArray ("/x/a.scl", "/x/b.scl"), false },
        { juce::StringArray(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSclFileDrag (c.files), c.accepted) << c.files.joinIntoString (",");
}
