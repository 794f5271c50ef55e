/*
 * Builds a juce::XmlElement tree from text in one loop over an explicit stack of open elements, so
 * nesting costs heap and not call stack. The byte-block and file entry points only unwrap and
 * decode their input, then hand the text to the same Parser. XmlReader moves through the
 * characters and knows nothing of the document, while Parser holds the open elements, the pending
 * text and the names seen. A finished element goes to its parent on the stack or becomes the root.
 * The first failure ends the parse with null, so no partial tree gets out.
 */
#include "SafeXml.h"

#include "OutsideText.h"
#include "TextCursor.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
// Names of ASCII letters, digits and "_:.-", as juce::XmlDocument reads them in any locale:
// it takes a non-ASCII letter only where the C library's locale calls it one (never in the
// C locale), and never U+00B7, so a tree with such a name would not survive JUCE.
bool isNameStart (juce::juce_wchar c)
{
    return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameBody (juce::juce_wchar c)
{
    return isNameStart (c) || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

// Cursor steps for XML. A method that returns false may leave the position partway through a
// construct, since Parser gives up on the whole text then and never rewinds. To try alternatives,
// test with startsWith first, which works on a copy of the position.
class XmlReader : public TextCursor
{
public:
    using TextCursor::TextCursor;

    // True when the text continues with ascii here; nothing is consumed.
    bool startsWith (const char* ascii, bool ignoreCase = false) const
    {
        auto q = p;
        for (; *ascii != 0; ++ascii)
        {
            if (q.isEmpty())
                return false;
            auto c = q.getAndAdvance();
            auto want = (juce::juce_wchar) (unsigned char) *ascii;
            if (ignoreCase)
            {
                c = juce::CharacterFunctions::toLowerCase (c);
                want = juce::CharacterFunctions::toLowerCase (want);
            }
            if (c != want)
                return false;
        }
        return true;
    }

    void skip (int count)
    {
        while (count-- > 0 && ! p.isEmpty())
            ++p;
    }

    // Consumes everything up to and including terminator; false when it never comes.
    bool skipPast (const char* terminator)
    {
        // On success the position is just after the terminator, which the CDATA branch of step
        // relies on to find where its content ended.
        while (! p.isEmpty())
        {
            if (startsWith (terminator))
            {
                skip ((int) std::strlen (terminator));
                return true;
            }
            ++p;
        }
        return false;
    }

    bool readName (juce::String& name)
    {
        // Nothing is consumed when the first character cannot start a name. Zero belongs to
        // neither character set, so the loop below also stops where peek gives 0.
        if (! isNameStart (peek()))
            return false;
        const auto start = p;
        while (isNameBody (peek()))
            ++p;
        name = juce::String (start, p);
        return true;
    }

    // The character of an entity after its '&'; false for anything but the five names and a
    // character reference.
    bool readEntity (juce::juce_wchar& out)
    {
        struct Named { const char* name; char c; };
        // The ';' is part of each name, so "&ampx" matches none of them and then fails at the '#'
        // test.
        static const Named named[] = { { "amp;", '&' }, { "quot;", '"' }, { "apos;", '\'' },
                                       { "lt;", '<' }, { "gt;", '>' } };
        for (const auto& n : named)
        {
            if (startsWith (n.name, true))
            {
                skip ((int) std::strlen (n.name));
                out = (juce::juce_wchar) n.c;
                return true;
            }
        }

        if (! nextIs ('#'))
            return false;

        const bool hex = nextIs ('x') || nextIs ('X');
        juce::int64 code = 0;
        int digits = 0;

        for (;;)
        {
            const auto c = next();
            if (c == ';')
                break;

            const int d = hex ? juce::CharacterFunctions::getHexDigitValue (c)
                              : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);
            // The digit cap, leading zeros included, keeps code far inside int64 (at most
            // 0xffffffff in hex, below 10^12 in decimal), so the range can be checked once after
            // the loop. "&#x41;" gives 4 * 16 + 1 = 65, an 'A'.
            if (d < 0 || ++digits > (hex ? 8 : 12))
                return false;
            code = code * (hex ? 16 : 10) + d;
        }

        if (digits == 0 || code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        out = (juce::juce_wchar) code;
        return true;
    }

    // Attribute value after its opening quote.
    bool readQuoted (juce::juce_wchar quote, juce::String& value)
    {
        juce::MemoryOutputStream buffer (64);

        for (;;)
        {
            const auto c = next();
            if (c == 0)
                return false;
            // The quote is tested before references are decoded, so &quot; puts a '"' into the
            // value without ending it.
            if (c == quote)
                break;
            auto ch = c;
            if (c == '&' && ! readEntity (ch))
                return false;
            buffer.appendUTF8Char (ch);
        }

        value = buffer.toUTF8();
        return true;
    }

    // Comments and processing instructions (the declaration among them) and white space,
    // outside the document element. False for a broken or unknown "<!" form.
    bool skipMisc()
    {
        for (;;)
        {
            skipBlanks();
            if (startsWith ("<!--"))
            {
                skip (4);
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                skip (2);
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                // True only means that no broken form was met. The position is then at whatever
                // follows, and parse decides whether an element or the end of the text may stand
                // there.
                return ! startsWith ("<!");
            }
        }
    }
};

struct OpenElement
{
    std::unique_ptr<juce::XmlElement> element;
    std::vector<std::unique_ptr<juce::XmlElement>> children;

    // The element with its children, attached in one pass (appending one by one walks the
    // whole list each time).
    std::unique_ptr<juce::XmlElement> finish()
    {
        // Going from last to first while prepending restores document order: a, b, c are put in as
        // c, b, a. release() hands each child over to the element, which owns it from then on.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            element->prependChildElement (it->release());
        children.clear();
        return std::move (element);
    }
};

// Good for one parse: the result is moved out of root, and the stack, names and pending text are
// not reset for another.
class Parser
{
public:
    Parser (const juce::String& text, int depth) : in (text.getCharPointer()), maxDepth (depth) {}

    std::unique_ptr<juce::XmlElement> parse()
    {
        if (maxDepth < 1)
            return {};

        // A surrogate is no character; JUCE's UTF-8 check lets its three bytes through.
        for (auto q = in.position(); ! q.isEmpty();)
        {
            const auto c = q.getAndAdvance();
            if (c >= 0xd800 && c <= 0xdfff)
                return {};
        }

        in.nextIs (0xfeff);
        // A document element such as "<a/>" is complete when openElement returns. The stack is
        // then still empty and the loop below does not run.
        if (! in.skipMisc() || ! in.nextIs ('<') || ! openElement())
            return {};

        // Each successful step consumes at least one character, so the loop ends. It also
        // guarantees step a non-empty stack, which its uses of stack.back() need.
        while (! stack.empty())
            if (! step())
                return {};

        if (! in.skipMisc() || ! in.atEnd())
            return {};
        return std::move (root);
    }

private:
    XmlReader in;
    const int maxDepth;
    std::vector<OpenElement> stack;
    std::unique_ptr<juce::XmlElement> root;
    std::unordered_set<juce::String> names;

    juce::MemoryOutputStream text { 256 };
    bool textHasContent = false;

    bool countName (const juce::String& name)
    {
        // A repeated name passes even when the set is full; the 4097th distinct one fails. Call
        // this before making an XmlElement or Identifier from the name, as interning cannot be
        // undone.
        return ! names.insert (name).second || (int) names.size() <= xmlNameLimit;
    }

    // A run of text, CDATA and references is one text element. Its line ends are "\n", as
    // JUCE's writer leaves a "\r" unescaped in text, which every reader then takes as one.
    void flushText()
    {
        if (textHasContent)
        {
            // step already turns plain line ends into "\n", but a "\r" can still arrive through
            // "&#13;" or a CDATA section. Pairs are replaced first so that "\r\n" gives one "\n"
            // and not two.
            auto run = text.toUTF8();
            if (run.containsChar ('\r'))
                run = run.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
            stack.back().children.emplace_back (juce::XmlElement::createTextElement (run));
        }
        text.reset();
        textHasContent = false;
    }

    void attach (std::unique_ptr<juce::XmlElement> done)
    {
        // A closed element must be off the stack before it comes here, because stack.back() is
        // taken as its parent.
        if (stack.empty())
            root = std::move (done);
        else
            stack.back().children.push_back (std::move (done));
    }

    // After the '<' of a start tag.
    bool openElement()
    {
        juce::String tag;
        // The stack holds the ancestors of the new element. With maxDepth 2, a child of the root
        // sees size 1 and passes, and a grandchild sees 2 and is refused, even when written as an
        // empty element.
        if (! in.readName (tag) || ! countName (tag) || (int) stack.size() >= maxDepth)
            return false;

        auto element = std::make_unique<juce::XmlElement> (tag);

        for (int count = 0;; ++count)
        {
            in.skipBlanks();

            if (in.nextIs ('/'))
            {
                if (! in.nextIs ('>'))
                    return false;
                attach (std::move (element));
                return true;
            }

            if (in.nextIs ('>'))
                break;

            juce::String name, value;
            if (count >= xmlAttributeLimit || ! in.readName (name) || ! countName (name))
                return false;

            in.skipBlanks();
            if (! in.nextIs ('='))
                return false;
            in.skipBlanks();

            const auto quote = in.next();
            if ((quote != '"' && quote != '\'') || ! in.readQuoted (quote, value))
                return false;

            // setAttribute overwrites a value already stored under the name, so a count that did
            // not grow is the sign of a duplicate.
            const int before = element->getNumAttributes();
            element->setAttribute (juce::Identifier (name), value);
            if (element->getNumAttributes() == before)
                return false;   // the same name twice
        }

        stack.push_back ({ std::move (element), {} });
        return true;
    }

    // One piece of the innermost open element's content.
    bool step()
    {
        const auto c = in.peek();

        // The text ended while an element was still open.
        if (c == 0)
            return false;

        if (c == '&')
        {
            in.next();
            juce::juce_wchar ch = 0;
            if (! in.readEntity (ch))
                return false;
            // The decoded character goes straight to the pending text, so "&lt;" can never start a
            // tag.
            text.appendUTF8Char (ch);
            textHasContent = textHasContent || ! juce::CharacterFunctions::isWhitespace (ch);
            return true;
        }

        if (c != '<')
        {
            in.next();
            auto ch = c;
            if (ch == '\r')
            {
                if (in.peek() == '\n')
                    return true;   // the '\n' comes next
                ch = '\n';
            }
            text.appendUTF8Char (ch);
            textHasContent = textHasContent || ! juce::CharacterFunctions::isWhitespace (ch);
            return true;
        }

        if (in.startsWith ("<!--"))
        {
            in.skip (4);
            return in.skipPast ("-->");   // text on both sides stays one text
        }

        if (in.startsWith ("<![CDATA["))
        {
            in.skip (9);
            const auto start = in.position();
            if (! in.skipPast ("]]>"))
                return false;
            // Step back over "]]>" to the end of the content. An empty section has start equal to
            // end and adds nothing. Characters between are copied as they stand, so '&' and '<'
            // have no meaning here.
            auto end = in.position();
            end -= 3;
            for (auto q = start; q != end;)
            {
                const auto ch = q.getAndAdvance();
                text.appendUTF8Char (ch);
                textHasContent = textHasContent || ! juce::CharacterFunctions::isWhitespace (ch);
            }
            return true;
        }

        // What follows ends the text run, so the run must become a child now to stay ahead of the
        // next element. Comments and CDATA are handled above this point because they do not end a
        // run.
        flushText();

        if (in.startsWith ("<?"))
        {
            in.skip (2);
            return in.skipPast ("?>");
        }

        if (in.startsWith ("<!"))
            return false;

        if (in.startsWith ("</"))
        {
            in.skip (2);
            juce::String name;
            if (! in.readName (name) || name != stack.back().element->getTagName())
                return false;
            in.skipBlanks();
            if (! in.nextIs ('>'))
                return false;

            // finish() needs the entry while it is still on the stack, and attach needs it gone,
            // so the order of these three steps matters.
            auto done = stack.back().finish();
            stack.pop_back();
            attach (std::move (done));
            return true;
        }

        in.next();
        return openElement();
    }
};
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlBounded (const juce::String& text, int maxDepth)
{
    return Parser (text, maxDepth).parse();
}

std::unique_ptr<juce::XmlElement> xmlFromBinaryBounded (const void* data, int sizeInBytes, int maxDepth)
{
    // "VC2!" read as a little-endian 32-bit number.
    constexpr juce::uint32 magic = 0x21324356;

    // The size test comes before the reads, so the magic and the length at bytes 4 to 7 lie inside
    // the block, with at least one byte of text after them.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    // A stored length above the int range turns negative in the cast and is refused with zero.
    const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    if (length <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    // A block of 58 bytes that claims a length of 100 yields the 50 bytes it has.
    const auto available = (size_t) juce::jmin (sizeInBytes - 8, length);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto bytes = (int) (zero != nullptr ? (size_t) (zero - text) : available);

    // The bytes are checked before String::fromUTF8 sees them. A zero as the first text byte
    // leaves nothing to parse.
    if (bytes == 0 || ! juce::CharPointer_UTF8::isValidString (text, bytes))
        return {};

    return parseXmlBounded (juce::String::fromUTF8 (text, bytes), maxDepth);
}

std::unique_ptr<juce::XmlElement> readXmlFileBounded (const juce::File& file, std::size_t limit)
{
    juce::String text;
    // A file that is too large and one that cannot be read look the same to the caller.
    if (readOutsideText (file, limit, text) != TextRead::ok)
        return {};
    return parseXmlBounded (text);
}
