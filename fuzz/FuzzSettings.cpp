// Holds the bounded XML reader against juce::XmlDocument on the settings file's bytes.
// Wherever the reader accepts a document, what JUCE gets from it is built from the reader's
// tree: the text JUCE's own writer makes from that tree must parse, with juce::XmlDocument,
// to the same tree, and the reader must read that text back to it as well. The settings
// values taken from the tree must survive a save: the document a save writes reads back, by
// the reader, to the same values. Any difference aborts.

#include "OutsideText.h"
#include "SafeXml.h"
#include "SettingsDocument.h"

#include <cstdlib>

namespace
{
// Adjacent text elements are one text (a CDATA section beside text, for instance): JUCE's
// writer joins them, and so does this comparison.
bool sameTree (const juce::XmlElement& a, const juce::XmlElement& b)
{
    if (a.isTextElement() != b.isTextElement())
        return false;
    if (a.isTextElement())
        return a.getText() == b.getText();
    if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes())
        return false;
    for (int i = 0; i < a.getNumAttributes(); ++i)
        if (a.getAttributeName (i) != b.getAttributeName (i) || a.getAttributeValue (i) != b.getAttributeValue (i))
            return false;

    // Children, texts joined; the depth bound keeps this recursion short.
    auto next = [] (const juce::XmlElement*& child, juce::String& text) -> const juce::XmlElement*
    {
        text.clear();
        if (child == nullptr)
            return nullptr;
        if (! child->isTextElement())
        {
            auto* element = child;
            child = child->getNextElement();
            return element;
        }
        auto* first = child;
        while (child != nullptr && child->isTextElement())
        {
            text += child->getText();
            child = child->getNextElement();
        }
        return first;
    };

    const auto* ca = a.getFirstChildElement();
    const auto* cb = b.getFirstChildElement();
    for (;;)
    {
        juce::String ta, tb;
        const auto* ea = next (ca, ta);
        const auto* eb = next (cb, tb);
        if (ea == nullptr || eb == nullptr)
            return ea == eb;
        if (ea->isTextElement() != eb->isTextElement())
            return false;
        if (ea->isTextElement() ? ta != tb : ! sameTree (*ea, *eb))
            return false;
    }
}

void check (bool ok)
{
    if (! ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto tree = parseXmlBounded (decodeOutsideText (data, size));
    if (tree == nullptr)
        return 0;

    const auto written = tree->toString();
    const auto juceTree = juce::XmlDocument (written).getDocumentElement();
    check (juceTree != nullptr && sameTree (*tree, *juceTree));

    const auto again = parseXmlBounded (written);
    check (again != nullptr && sameTree (*tree, *again));

    // The settings taken from the tree, saved and read back.
    if (tree->hasTagName ("PROPERTIES"))
    {
        const auto values = settingsFromXml (*tree);
        const auto saved = parseXmlBounded (settingsToXml (values)->toString());
        check (saved != nullptr);
        const auto back = settingsFromXml (*saved);
        check (back.size() == values.size());
        for (int i = 0; i < values.size(); ++i)
            check (back[values.getAllKeys()[i]] == values.getAllValues()[i]);
    }
    return 0;
}
