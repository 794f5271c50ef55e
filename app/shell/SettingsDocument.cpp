#include "SettingsDocument.h"

#include "SafeXml.h"

#include <limits>
#include <vector>

namespace
{
// JUCE's single-line format writes its line end, a null pointer, before an element that
// follows a text and holds elements, and within a long attribute list after a text.
bool hasMixedContent (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending { &root };
    while (! pending.empty())
    {
        const auto* e = pending.back();
        pending.pop_back();
        bool text = false, element = false;
        for (auto* child : e->getChildIterator())
        {
            (child->isTextElement() ? text : element) = true;
            pending.push_back (child);
        }
        if (text && element)
            return true;
    }
    return false;
}

// The value JUCE's PropertiesFile makes of a child element: one line of XML. Mixed content
// gets blanks between its elements instead of the line ends JUCE would crash on.
juce::String oneLine (const juce::XmlElement& element)
{
    auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    if (hasMixedContent (element))
    {
        format.newLineChars = "";
        format.lineWrapLength = std::numeric_limits<int>::max();
    }
    return element.toString (format);
}
} // namespace

juce::StringPairArray settingsFromXml (const juce::XmlElement& document)
{
    juce::StringPairArray values (false);
    for (auto* e : document.getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = e->getStringAttribute ("name");
        if (name.isEmpty())
            continue;
        const auto* child = e->getFirstChildElement();
        values.set (name, child != nullptr ? oneLine (*child) : e->getStringAttribute ("val"));
    }
    return values;
}

std::unique_ptr<juce::XmlElement> settingsToXml (const juce::StringPairArray& values)
{
    auto document = std::make_unique<juce::XmlElement> ("PROPERTIES");

    // Prepended from the last, as appending walks the whole list each time.
    for (int i = values.size(); --i >= 0;)
    {
        auto* e = new juce::XmlElement ("VALUE");
        e->setAttribute ("name", values.getAllKeys()[i]);

        const auto& value = values.getAllValues()[i];
        std::unique_ptr<juce::XmlElement> element;
        if (*value.getCharPointer().findEndOfWhitespace() == '<')
            element = parseXmlBounded (value);

        if (element != nullptr)
            e->addChildElement (element.release());
        else
            e->setAttribute ("val", value);
        document->prependChildElement (e);
    }
    return document;
}
