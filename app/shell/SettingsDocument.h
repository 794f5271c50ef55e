#pragma once

// The settings file's document: its values as JUCE's PropertiesFile reads and writes them,
// from and to an element tree (the bounded reader's, or the one a save writes). Plain
// juce_core, so the fuzz target checks it too. Any thread.
//
//     if (auto xml = readXmlFileBounded (file, settingsFileLimit))
//         values = settingsFromXml (*xml);
//     const auto text = settingsToXml (values)->toString();     // JUCE's own writer

#include <juce_core/juce_core.h>

#include <memory>

/** The values of a settings document as JUCE's PropertiesFile reads them: each VALUE with a
    non-empty "name", its first child element written back as one line of XML, else its
    "val" attribute.
*/
juce::StringPairArray settingsFromXml (const juce::XmlElement& document);

/** The document a save writes: a VALUE per key, holding a value that parseXmlBounded reads
    as an element as that element, any other as its "val" attribute (as JUCE does).
*/
std::unique_ptr<juce::XmlElement> settingsToXml (const juce::StringPairArray& values);
