#pragma once

// XML from outside (the settings file, the plug-in's list and state), read without recursion.
//
//     if (auto xml = readXmlFileBounded (file, 1048576))          // null when anything is off
//         if (xml->hasTagName ("PROPERTIES")) ...
//     auto state = xmlFromBinaryBounded (data, size);             // copyXmlToBinary's framing
//
// juce::XmlDocument recurses once per element level (and juce::parseXML of a deep text
// exhausts the stack), so this is our own parser with an explicit stack. It reads what JUCE
// writes, and rejects everything it cannot classify exactly:
//   - an optional byte-order mark and XML declaration, processing instructions and comments
//     around and between elements;
//   - elements with attributes in '"' or '\'' (each name once per element), empty elements;
//     names of ASCII letters, digits and "_:.-" only (starting with a letter, "_" or ":"),
//     as juce::XmlDocument reads names the same in every locale only then;
//     every end tag must name its element;
//   - text and CDATA sections: a run of them (and of references) is one text element, its
//     "\r\n" and "\r" read as "\n", a run of white space only dropped, so that the text
//     JUCE's writer makes of the tree reads back to it;
//   - the entities &lt; &gt; &amp; &quot; &apos; (any letter case, as JUCE reads them) and
//     character references &#N; and &#xH; of a character other than 0 or a surrogate.
// A DOCTYPE, a surrogate code point (as three UTF-8 bytes or a reference), any other entity
// or "<!" form, more than maxDepth element levels, more than xmlAttributeLimit attributes on
// one element, or more than xmlNameLimit distinct tag and attribute names in all (JUCE
// interns each for good) make the text invalid. Element trees
// are freed recursively by juce::XmlElement, which the depth bound keeps harmless.
// Any thread.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** Deepest element nesting accepted by default; the outermost element is level 1. */
constexpr int xmlDefaultMaxDepth = 64;

/** Most attributes on one element, and most distinct names in one text, accepted. */
constexpr int xmlAttributeLimit = 1024;
constexpr int xmlNameLimit = 4096;

/** The document element of text, or null when text is no document as described above. */
std::unique_ptr<juce::XmlElement> parseXmlBounded (const juce::String& text, int maxDepth = xmlDefaultMaxDepth);

/** The element juce::AudioProcessor::copyXmlToBinary stored: "VC2!", a 32-bit little-endian
    length, then that many bytes of UTF-8 text (cut at a zero byte and at the data's end).
    Null for other data, invalid UTF-8 or an invalid document.
*/
std::unique_ptr<juce::XmlElement> xmlFromBinaryBounded (const void* data, int sizeInBytes,
                                                        int maxDepth = xmlDefaultMaxDepth);

/** The document element of a regular file of at most limit bytes, decoded as
    readOutsideText does; null for anything else.
*/
std::unique_ptr<juce::XmlElement> readXmlFileBounded (const juce::File& file, std::size_t limit);
