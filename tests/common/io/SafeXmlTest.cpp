/*
 * Holds a bounded XML reader to the behaviour of JUCE's own parser and writer. Accepted texts are
 * compared with what JUCE writes or reads, either as trees or as single-line text, and refused
 * ones give a null pointer. Further tests push depth, attribute and name counts to their limits
 * and watch the time taken. The same document, built by a helper, then goes through the binary
 * framing of plug-in states and through files, so that all three ways in are checked against one
 * tree.
 */
#include "SafeXml.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#ifndef _WIN32
 #include <sys/stat.h>
#endif

namespace
{
// juce::String grows by what is appended; long texts are built in a stream.
juce::String repeated (const juce::String& piece, int count)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out << piece;
    return out.toUTF8();
}

// nested ("a", 2) gives <a><a></a></a>, so depth is the number of levels.
juce::String nested (const juce::String& tag, int depth)
{
    return repeated ("<" + tag + ">", depth) + repeated ("</" + tag + ">", depth);
}

// Without header and line breaks, two trees print alike whenever their content does, and a
// mismatch is readable in the failure message.
juce::String oneLine (const juce::XmlElement& e)
{
    return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// What JUCE writes: the settings file, the plug-in list, a plug-in state.
std::unique_ptr<juce::XmlElement> juceWrittenDocument()
{
    auto doc = std::make_unique<juce::XmlElement> ("PROPERTIES");
    auto* v = doc->createNewChildElement ("VALUE");
    v->setAttribute ("name", "uiState");
    // The value mixes markup characters, both quotes, tab, newline, carriage return and multi-byte
    // text, so it survives only if the writer's escapes are all undone.
    v->setAttribute ("val", juce::String::fromUTF8 ("{\"lang\": \"tr\", \"n\": \"<&>'\\\"\tline\nnext\r\xc3\xa7\xe2\x99\xaf\"}"));
    auto* plugin = doc->createNewChildElement ("KNOWNPLUGINS")->createNewChildElement ("PLUGIN");
    plugin->setAttribute ("name", "Synth \"One\" & <Two>");
    plugin->setAttribute ("uniqueId", "1a2b");
    plugin->setAttribute ("isInstrument", 1);
    auto* state = doc->createNewChildElement ("DremHost");
    state->setAttribute ("scl", "! a\r\nx\r\n 1\r\n 2/1\r\n");
    // Text next to a child element makes this mixed content, where white space added for layout
    // could be mistaken for text.
    state->addTextElement ("text & more <here>");
    state->createNewChildElement ("empty");
    return doc;
}
} // namespace

TEST (SafeXml, ReadsBackEverythingJuceWrites)
{
    const auto doc = juceWrittenDocument();
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine(),
                                juce::XmlElement::TextFormat().withoutHeader() })
    {
        const auto text = doc->toString (format);
        const auto ours = parseXmlBounded (text);
        ASSERT_NE (ours, nullptr) << text;
        // The false makes the order of attributes count as well.
        EXPECT_TRUE (ours->isEquivalentTo (doc.get(), false)) << text;
        EXPECT_EQ (oneLine (*ours), oneLine (*doc));
    }
}

TEST (SafeXml, AgreesWithJuceOnTheFormsItAccepts)
{
    // Among the forms JUCE tolerates are entity names in mixed case such as &GT; and &Amp;, spaces
    // around "=", and attributes with no space between them. A comment within text and the
    // different line endings are here because they affect how text is split and normalised.
    const char* texts[] = {
        "<a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<a x='1' y=\"2\"/>\n",
        "<!-- before --><?pi stuff?><a><!-- inside --><b/></a><!-- after -->\n",
        "<a>  text  </a>", "<a>\n  <b/>\n  </a>", "<a>one\r\ntwo\rthree</a>",
        "<a>x<!-- c -->y</a>", "<a><![CDATA[<not> &amp; markup]]></a>",
        "<a t=\"&lt;&GT;&Amp;&quot;&apos;&#65;&#x42;&#x1F3B5;\"/>", "<a>&#32;&#9;</a>", "<a>&#65;</a>",
        "<a b = \"1\"c='2' ></a >", "<ns:a xml:lang=\"tr\" _x-y.z=\"\"/>",
        "<a>\xc3\xa7<b>\xe2\x99\xaf</b>tail</a>",
    };
    for (const char* t : texts)
    {
        const auto text = juce::String::fromUTF8 (t);
        const auto ours = parseXmlBounded (text);
        const auto juces = juce::parseXML (text);
        // Both pointers are checked with fatal assertions because oneLine takes references to what
        // they point to.
        ASSERT_NE (ours, nullptr) << t;
        ASSERT_NE (juces, nullptr) << t;
        EXPECT_EQ (oneLine (*ours), oneLine (*juces)) << t;
    }

    // A byte-order mark left in the text is skipped.
    EXPECT_NE (parseXmlBounded (juce::String::fromUTF8 ("\xef\xbb\xbf<a/>")), nullptr);
}

TEST (SafeXml, TextRunsAreWhatJucesWriterAndReaderMakeOfThem)
{
    // JUCE's own tree of these does not survive its writer: an empty CDATA section is an
    // empty text, text beside CDATA two texts, a "\r" from a reference stays; JUCE writes
    // them as one text with "\n" (or none), and so the reader reads them.
    const std::pair<const char*, const char*> rows[] = {
        { "<a><![CDATA[]]></a>", "<a/>" },
        { "<a> <![CDATA[ ]]> </a>", "<a/>" },
        { "<a>x<![CDATA[<y>]]>z</a>", "<a>x&lt;y&gt;z</a>" },
        { "<a>one&#13;two&#13;&#10;three<![CDATA[\r\nfour]]></a>", "<a>one\ntwo\nthree\nfour</a>" },
    };
    for (const auto& [text, expected] : rows)
    {
        const auto ours = parseXmlBounded (juce::String::fromUTF8 (text));
        ASSERT_NE (ours, nullptr) << text;
        EXPECT_EQ (oneLine (*ours), expected) << text;
        // Writing the result and letting JUCE read it must give the same tree again. In the last
        // row, for instance, &#13;&#10; has already become a single "\n", so nothing is left for
        // the writer to change.
        const auto juceRead = juce::parseXML (ours->toString());
        ASSERT_NE (juceRead, nullptr) << text;
        EXPECT_TRUE (ours->isEquivalentTo (juceRead.get(), false)) << text;
    }
}

TEST (SafeXml, RejectsWhatItCannotClassify)
{
    // Document type and entity declarations are refused outright, so only the predefined entities
    // and character references remain. A reference must name a real character: not zero, not a
    // surrogate, not above U+10FFFF, and 1234567890123 does not even fit 32 bits. Exactly one root
    // is allowed, with no text beside it.
    const char* texts[] = {
        "", "   ", "text", "<?xml version=\"1.0\"?>", "<!DOCTYPE a><a/>",
        "<!DOCTYPE a [<!ENTITY e \"<b><b>\">]><a>&e;</a>", "<!ELEMENT a ANY><a/>", "<a><!ENTITY x></a>",
        "<a>&foo;</a>", "<a>&amp</a>", "<a>& b</a>", "<a>&#0;</a>", "<a>&#;</a>", "<a>&#xD800;</a>",
        "<a>&#x110000;</a>", "<a>&#1234567890123;</a>", "<a x=\"&bogus;\"/>",
        "<a></b>", "<a><b></a></b>", "<a>", "<a><b/>", "<a x=\"1\" x=\"2\"/>", "<a x=1/>", "<a x/>",
        "<a x=\"1/>", "<a/><b/>", "<a/>trailing", "text<a/>", "<1a/>", "< a/>", "<a>x<!-- open</a>",
        "<a><![CDATA[open</a>", "<a><?pi</a>", "</a>", "<a/ >", "<a x='1'/ >",
        // Names juce::XmlDocument reads only in some locales, or never (U+00B7).
        "<\xc5\x9f/>", "<a\xc3\xa7/>", "<a \xc5\x9f=\"1\"/>", "<a v\xc2\xb7=\"1\"/>",
        // A surrogate as three UTF-8 bytes.
        "<a>\xed\xa0\x80</a>", "<a x=\"\xed\xbf\xbf\"/>",
    };
    for (const char* t : texts)
        EXPECT_EQ (parseXmlBounded (juce::String::fromUTF8 (t)), nullptr) << t;
}

TEST (SafeXml, DepthAndSizeAreBoundedWithoutRecursion)
{
    // As in the JSON reader, 64 levels pass by default and 65 do not. A limit of 0 leaves no room
    // even for the root.
    EXPECT_NE (parseXmlBounded (nested ("a", 64)), nullptr);
    EXPECT_EQ (parseXmlBounded (nested ("a", 65)), nullptr);
    EXPECT_EQ (parseXmlBounded (nested ("a", 3), 2), nullptr);
    EXPECT_EQ (parseXmlBounded ("<a/>", 0), nullptr);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ (parseXmlBounded (nested ("a", 100000)), nullptr);
    EXPECT_EQ (parseXmlBounded (repeated ("<a>", 300000)), nullptr);
    const auto escapedDeep = repeated ("&lt;a&gt;", 30000) + repeated ("&lt;/a&gt;", 30000);
    const auto flat = parseXmlBounded ("<DremHost synth=\"" + escapedDeep + "\"/>");
    ASSERT_NE (flat, nullptr);   // deep text inside an attribute is only text here
    // Unescaping happens once: the value becomes markup 30,000 levels deep but stays a string.
    // Only parsing that string in turn, as the next check does, meets the depth limit.
    EXPECT_EQ (flat->getStringAttribute ("synth"), nested ("a", 30000));
    EXPECT_EQ (parseXmlBounded (flat->getStringAttribute ("synth")), nullptr);

    // Many siblings, many attributes: linear work.
    const auto many = parseXmlBounded ("<a>" + repeated ("<b/>", 200000) + "</a>");
    ASSERT_NE (many, nullptr);
    EXPECT_EQ (many->getNumChildElements(), 200000);
    // The limit covers all the parsing since start, including the 300,000 tags that are never
    // closed, so work growing with the square of the length would show.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));

    juce::MemoryOutputStream list;
    for (int i = 0; i < xmlAttributeLimit; ++i)
        list << " k" << i << "=\"\"";
    const auto attributes = "<a" + list.toUTF8();
    // The list holds exactly xmlAttributeLimit different names, so this passes, and the one
    // attribute added below is the first too many.
    EXPECT_NE (parseXmlBounded (attributes + "/>"), nullptr);
    EXPECT_EQ (parseXmlBounded (attributes + " one=\"more\"/>"), nullptr);

    juce::MemoryOutputStream names;
    for (int i = 0; i < xmlNameLimit; ++i)
        names << "<n" << i << "/>";
    // The root's own name counts too: with "a" there is one name more than xmlNameLimit.
    EXPECT_EQ (parseXmlBounded ("<a>" + names.toUTF8() + "</a>"), nullptr);
}

TEST (SafeXml, BinaryFramingIsThatOfCopyXmlToBinary)
{
    const auto doc = juceWrittenDocument();
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*doc, block);

    const auto back = xmlFromBinaryBounded (block.getData(), (int) block.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (doc.get(), false));

    // A length beyond the data is cut at its end, as getXmlFromBinary does.
    auto longer = block;
    // The block starts with four bytes of magic and a four-byte little-endian length, so word 1 is
    // the length. 2^30 is far more than the block holds.
    static_cast<juce::uint32*> (longer.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 1 << 30);
    EXPECT_NE (xmlFromBinaryBounded (longer.getData(), (int) longer.getSize()), nullptr);

    auto wrongMagic = block;
    static_cast<char*> (wrongMagic.getData())[0] = 'W';
    auto noLength = block;
    static_cast<juce::uint32*> (noLength.getData())[1] = 0;
    auto badUtf8 = block;
    // Offset 12 is the fifth byte of the text, after the eight of the header. 0xff occurs nowhere
    // in valid UTF-8, so the text is refused as a whole.
    static_cast<unsigned char*> (badUtf8.getData())[12] = 0xff;
    for (const auto* b : { &wrongMagic, &noLength, &badUtf8 })
        EXPECT_EQ (xmlFromBinaryBounded (b->getData(), (int) b->getSize()), nullptr);
    // Eight bytes are the header alone, with no text behind it.
    EXPECT_EQ (xmlFromBinaryBounded (block.getData(), 8), nullptr);
    EXPECT_EQ (xmlFromBinaryBounded (nullptr, 100), nullptr);

    // The crash of a deep state: "VC2!", a length, 30,000 nested elements and a zero.
    juce::MemoryOutputStream deep;
    const auto text = "<DremHost>" + nested ("a", 30000) + "</DremHost>";
    // writeInt stores the low byte first, so 0x21324356 comes out as 56 43 32 21, the characters
    // "VC2!".
    deep.writeInt (0x21324356);
    deep.writeInt ((int) text.getNumBytesAsUTF8());
    deep << text;
    deep.writeByte (0);
    EXPECT_EQ (xmlFromBinaryBounded (deep.getData(), (int) deep.getDataSize()), nullptr);
}

TEST (SafeXml, FilesAreReadBoundedRegularAndDecoded)
{
    const auto dir = juce::File::createTempFile ("xml");
    ASSERT_TRUE (dir.createDirectory());

    const auto plain = dir.getChildFile ("plain.xml");
    ASSERT_TRUE (juceWrittenDocument()->writeTo (plain));
    auto read = readXmlFileBounded (plain, 1 << 20);
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (juceWrittenDocument().get(), false));

    const auto utf16 = dir.getChildFile ("utf16.xml");
    // The two flags ask for UTF-16 and a byte-order mark. The text has no encoding declaration, so
    // the mark is what tells the reader how to decode it.
    ASSERT_TRUE (utf16.replaceWithText (juce::String::fromUTF8 ("<a t=\"\xc3\xa7\"/>"), true, true));
    read = readXmlFileBounded (utf16, 1 << 20);
    ASSERT_NE (read, nullptr);
    EXPECT_EQ (read->getStringAttribute ("t"), juce::String::fromUTF8 ("\xc3\xa7"));

    // One byte less than the file's size is enough to refuse it; the file is not read in part.
    EXPECT_EQ (readXmlFileBounded (plain, (size_t) plain.getSize() - 1), nullptr);
    EXPECT_EQ (readXmlFileBounded (dir.getChildFile ("missing.xml"), 1 << 20), nullptr);
    EXPECT_EQ (readXmlFileBounded (dir, 1 << 20), nullptr);

   #ifndef _WIN32
    const auto fifo = dir.getChildFile ("fifo.xml");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    // Nothing ever writes to this FIFO, so a reader that opened it and waited would not return.
    // The call has to turn it down by its type.
    EXPECT_EQ (readXmlFileBounded (fifo, 1 << 20), nullptr);
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (1));
   #endif

    dir.deleteRecursively();
}
