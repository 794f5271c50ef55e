// Bounded, decoded reading of outside text files, and .scl files on top of it.

#include "OutsideText.h"
#include "SclFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>
#ifndef _WIN32
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
class OutsideFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name, so the directory itself has to be made here.
        // If that fails, the fatal assertion keeps the test body from running.
        dir = juce::File::createTempFile ("outside");
        ASSERT_TRUE (dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }

    juce::File write (const char* name, const std::string& bytes)
    {
        const auto f = dir.getChildFile (name);
        // replaceWithData deletes the file when it is given zero bytes, so empty content goes
        // through create() instead.
        EXPECT_TRUE (bytes.empty() ? f.create().wasOk() : f.replaceWithData (bytes.data(), bytes.size()));
        return f;
    }

    /** The files that are no regular file to read: a FIFO and a link to /dev/zero where the
        system has them. */
    std::vector<juce::File> nonRegular()
    {
        std::vector<juce::File> files { dir.getChildFile ("missing"), dir, juce::File() };
       #ifndef _WIN32
        const auto f = dir.getChildFile ("fifo");
        // The names are fixed, so a second call within one test fails here: mkfifo and symlink
        // refuse an existing path. A plain open of the FIFO would wait for a writer, and /dev/zero
        // never ends, hence the time limits in the tests.
        EXPECT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
        const auto zero = dir.getChildFile ("zero");
        EXPECT_EQ (symlink ("/dev/zero", zero.getFullPathName().toRawUTF8()), 0);
        files.push_back (f);
        files.push_back (zero);
       #endif
        return files;
    }

    juce::File dir;
};

// Writes a byte-order mark, then both bytes of each code unit in the order asked for: U+00E7
// becomes e7 00 little-endian and 00 e7 big-endian.
std::string utf16 (const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (char16_t c : text)
    {
        const char hi = (char) (c >> 8), lo = (char) (c & 0xff);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

// Two degrees follow the count: 3/2 is 1200 * log2 (1.5) = 701.955 cents, 2/1 is 1200.
const std::string scale = "! c\nMy \xc3\xa7 scale\n2\n3/2\n2/1\n";
} // namespace

TEST_F (OutsideFiles, DecodesAsLoadFileAsString)
{
    // The explicit length 10 keeps the NUL and the text after it. The mark and "bom" are separate
    // literals because b is a hex digit and would join the escape before it.
    const std::string cases[] = {
        "plain ascii\r\n", "utf-8 \xc3\xa7\xe2\x99\xaf", "\xef\xbb\xbf" "bom \xc3\xa7",
        utf16 (u"le \u00e7\u266f", false), utf16 (u"be \u00e7\u266f", true),
        "latin-1 \xe7 is not utf-8", "x", std::string ("nul\0inside", 10), "",
    };
    int i = 0;
    for (const auto& bytes : cases)
    {
        const auto f = write (("f" + std::to_string (i++)).c_str(), bytes);
        // Without the stale value, a read that left the string untouched would go unnoticed for
        // the empty file.
        juce::String text ("stale");
        ASSERT_EQ (readOutsideText (f, 1024, text), TextRead::ok) << bytes;
        EXPECT_EQ (text, f.loadFileAsString()) << bytes;
        EXPECT_EQ (decodeOutsideText (bytes.data(), bytes.size()), text) << bytes;
    }
}

TEST_F (OutsideFiles, MalformedUtf8ReadsAsWindows1252LikeAnyOtherText)
{
    // JUCE takes these for UTF-8 and keeps their bytes; read so, "V\xc1\xb3" would be a name
    // of three characters to one reader and of two to JUCE's writer.
    const std::string cases[] = {
        "<V\xc1\xb3EE/>",              // overlong 's'
        "x \xe0\x80\xaf y",           // overlong '/'
        "x \xed\xa0\x80 y",           // a surrogate
        "x \xf4\x90\x80\x80 y",      // above U+10FFFF
        "\xef\xbb\xbf" "bom \xc0\x80",   // overlong NUL after a BOM
    };
    for (const auto& bytes : cases)
    {
        auto body = bytes;
        // The mark is no part of the decoded text, even when the bytes after it are malformed and
        // read as Windows-1252.
        if (body.rfind ("\xef\xbb\xbf", 0) == 0)
            body.erase (0, 3);
        juce::String expected;
        // Each byte gives one character: c1 b3, which a lax decoder joins into 0x73, an "s", must
        // give two. The cast is needed because char may be signed.
        for (const auto c : body)
            expected += juce::String::charToString (juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage ((juce::uint8) c));

        const auto text = decodeOutsideText (bytes.data(), bytes.size());
        EXPECT_EQ (text, expected) << bytes;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << bytes;
    }
    // Well-formed text at the edges of each range stays UTF-8.
    const std::string edges = "\xc2\x80 \xdf\xbf \xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf";
    EXPECT_EQ (decodeOutsideText (edges.data(), edges.size()), juce::String::fromUTF8 (edges.data(), (int) edges.size()));
}

TEST_F (OutsideFiles, OnlyBoundedRegularFilesAreRead)
{
    const auto exact = write ("exact", std::string (100, 'a'));
    juce::String text;
    EXPECT_EQ (readOutsideText (exact, 100, text), TextRead::ok);
    EXPECT_EQ (text.length(), 100);

    text = "stale";
    // The limit is inclusive: 100 bytes pass at 100 and fail at 99. A refused file leaves the text
    // empty, not cut short.
    EXPECT_EQ (readOutsideText (exact, 99, text), TextRead::tooLarge);
    EXPECT_TRUE (text.isEmpty());

    const auto start = std::chrono::steady_clock::now();
    for (const auto& f : nonRegular())
    {
        text = "stale";
        EXPECT_EQ (readOutsideText (f, 1 << 20, text), TextRead::unreadable) << f.getFullPathName();
        EXPECT_TRUE (text.isEmpty());
    }
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1));
}

TEST_F (OutsideFiles, SclFilesAreDecodedOneWayWithTheLimitKept)
{
    // The same scale in UTF-8, with a byte-order mark, and in UTF-16 either way loads alike.
    const std::u16string scale16 = u"! c\nMy \u00e7 scale\n2\n3/2\n2/1\n";
    const std::pair<const char*, std::string> forms[] = {
        { "utf8.scl", scale }, { "bom.scl", "\xef\xbb\xbf" + scale },
        { "le.scl", utf16 (scale16, false) }, { "be.scl", utf16 (scale16, true) },
    };
    for (const auto& [name, bytes] : forms)
    {
        const auto read = readSclFile (write (name, bytes));
        ASSERT_EQ (read.status, SclFileRead::Status::ok) << name;
        EXPECT_EQ (read.text, juce::String::fromUTF8 (scale.c_str())) << name;
        EXPECT_EQ (read.scale.description, "My \xc3\xa7 scale") << name;
        ASSERT_EQ (read.scale.degrees.size(), 2u) << name;
        EXPECT_NEAR (read.scale.degrees[0], 701.955, 1e-3) << name;
    }

    // The padding follows the last newline, so it forms one more line starting with "!", a comment
    // in .scl files, and the scale stays valid at exactly the size asked for. The total must not
    // be below scale.size(), or the unsigned subtraction wraps.
    const auto padded = [] (size_t total) { return scale + std::string (total - scale.size(), '!'); };
    EXPECT_EQ (readSclFile (write ("exact.scl", padded (sclFileLimit))).status, SclFileRead::Status::ok);
    EXPECT_EQ (readSclFile (write ("over.scl", padded (sclFileLimit + 1))).status, SclFileRead::Status::tooLarge);

    auto refused = nonRegular();
    // This one is readable but announces three degrees and gives one. It ends in the same status
    // as the unreadable files, while a file over the limit has a status of its own.
    refused.push_back (write ("bad.scl", "d\n3\n100.0\n"));
    const auto start = std::chrono::steady_clock::now();
    for (const auto& f : refused)
    {
        const auto read = readSclFile (f);
        EXPECT_EQ (read.status, SclFileRead::Status::invalid) << f.getFileName();
        EXPECT_TRUE (read.text.isEmpty());
    }
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1));

    ASSERT_TRUE (parseSclText (juce::String::fromUTF8 (scale.c_str())));
    EXPECT_FALSE (parseSclText ("only a description"));
}
