/*
 * Pins the JSON writer and the bounded parser: numbers and strings are compared with exact text
 * and then read back through JUCE's own parser, while nesting that is too deep or input left
 * unclosed must come back as void.
 */
#include <gtest/gtest.h>

#include "SafeJson.h"

TEST (SafeJson, NumbersKeepPrecisionWithAtMostFifteenDecimals)
{
    struct Case { double value; const char* text; };
    // Trailing zeros go but one decimal stays, as in 100.0; rounding at the fifteenth decimal
    // turns 1.0e-17 into 0.0.
    const Case cases[] = {
        { 0.0, "0.0" }, { 100.0, "100.0" }, { -4800.0, "-4800.0" },
        { 2.5, "2.5" }, { -15.09433962264151, "-15.09433962264151" },
        { 203.77358490566039, "203.7735849056604" },
        { 1086.7924528301887, "1086.792452830189" },
        { 0.1234567890123456789, "0.123456789012346" },
        { 1.0e-7, "0.0000001" },
        { 1.0e-17, "0.0" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (jsonNumber (c.value), c.text) << c.value;
        EXPECT_NEAR (juce::JSON::parse ("[" + jsonNumber (c.value) + "]")[0], c.value, 1e-12);
    }
}

TEST (SafeJson, StringsEscapeOnlyQuotesBackslashesAndControls)
{
    EXPECT_EQ (jsonQuoted ("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ (jsonQuoted ("l1\nl2\r\t\x01"), "\"l1\\nl2\\r\\t\\u0001\"");
    // The literal is split after \x9f because the hex escape would otherwise take the a of "ar" as
    // another digit.
    const auto turkish = juce::String::fromUTF8 ("Kar\xc3\xa7\xc4\xb1\xc4\x9f""ar \xe2\x99\xaf \xf0\x9f\x8e\xb5");
    EXPECT_EQ (jsonQuoted (turkish), "\"" + turkish + "\"");

    for (auto s : { juce::String ("plain"), turkish, juce::String ("q\"\\\n\x1f/x") })
        EXPECT_EQ (juce::JSON::parse ("[" + jsonQuoted (s) + "]")[0].toString(), s);
}

TEST (SafeJson, DepthIsCheckedBeforeTheParserRecurses)
{
    // Brackets inside single- or double-quoted strings don't count, even past an escaped quote,
    // which leaves { [ [ and a depth of 3.
    EXPECT_EQ (jsonNestingDepth ("{\"a\": [1, [2]], \"b\": \"[[[[\", 'c': '{{\\'{'}"), 3);
    EXPECT_EQ (jsonNestingDepth ("\"\\\"[[[\""), 0);

    EXPECT_TRUE (parseJsonBounded ("[[[1]]]").isArray());
    EXPECT_TRUE (parseJsonBounded (juce::String::repeatedString ("[", 64) + juce::String::repeatedString ("]", 64)).isArray());
    // 64 levels is the deepest input accepted.
    EXPECT_TRUE (parseJsonBounded (juce::String::repeatedString ("[", 65) + juce::String::repeatedString ("]", 65)).isVoid());
    EXPECT_TRUE (parseJsonBounded (juce::String::repeatedString ("[", 65536)).isVoid());
    EXPECT_TRUE (parseJsonBounded (juce::String::repeatedString ("{\"a\":", 100000)).isVoid());
    EXPECT_TRUE (parseJsonBounded ("{\"a\": 1").isVoid());
}
