#pragma once

// The cursor the bounded JSON and XML readers walk their text with. It never steps past the
// terminating zero, so a reader that asks for more than the text holds reads zeros.

#include <juce_core/juce_core.h>

class TextCursor
{
public:
    explicit TextCursor (juce::String::CharPointerType text) : p (text) {}

    juce::juce_wchar peek() const { return *p; }
    bool atEnd() const            { return p.isEmpty(); }
    /** Where the cursor stands, for cutting out what lies between two places. */
    juce::String::CharPointerType position() const { return p; }

    /** The next character, consumed; 0 at the end. */
    juce::juce_wchar next()
    {
        if (p.isEmpty())
            return 0;
        return p.getAndAdvance();
    }

    /** Consumes c when it comes next. */
    bool nextIs (juce::juce_wchar c)
    {
        if (p.isEmpty() || *p != c)
            return false;
        ++p;
        return true;
    }

    void skipBlanks()
    {
        while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
            ++p;
    }

protected:
    juce::String::CharPointerType p;
};
