/*
 * Splits a starting process's line into whole tokens, while the two checks for already joined
 * lines only search for a substring.
 */
#include "LaunchOptions.h"

LaunchOptions parseLaunchOptions (const juce::String& commandLine)
{
    const auto tokens = juce::StringArray::fromTokens (commandLine, " \n\r\t", "\"");

    LaunchOptions options;
    if (tokens.contains ("--quit"))
    {
        options.quit = true;
        return options;
    }

    const int at = tokens.indexOf ("--selftest");
    if (at >= 0)
    {
        const int n = at + 1 < tokens.size() ? tokens[at + 1].getIntValue() : 0;
        // A missing, zero or non-numeric next token gives 20; "--selftest 3" gives 6 and
        // "--selftest 45" gives 45.
        options.selfTestSeconds = juce::jmax (n > 0 ? n : 20, 6);
    }
    return options;
}

bool asksRunningInstanceToQuit (const juce::String& handedOverCommandLine)
{
    return handedOverCommandLine.contains ("--quit");
}

bool allowsSecondInstance (const juce::String& wholeCommandLine)
{
    return wholeCommandLine.contains ("--selftest");
}
