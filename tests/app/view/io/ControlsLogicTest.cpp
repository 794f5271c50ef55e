/*
 * Checks the text rules of the cents editor and the building of the input list as plain functions,
 * with no view or window. Device messages are parsed from JSON literals, so malformed ones can be
 * tried as easily as good ones.
 */
#include <gtest/gtest.h>

#include "CentsText.h"
#include "InputList.h"
#include "Makams.h"

TEST (CentsText, ShownWithTwoDecimalsAndATurkishComma)
{
    EXPECT_EQ (centsShown (12.5, false), "12.50");
    EXPECT_EQ (centsShown (12.5, true), "12,50");
    EXPECT_EQ (centsShown (-3.776, true), "-3,78");
    EXPECT_EQ (centsShown (0.0, false), "0.00");
    EXPECT_EQ (stepShown (commaCents), "22.64");   // a point whatever the language
    EXPECT_EQ (stepShown (50.0), "50.00");
}

TEST (CentsText, TypedCommaAndPointMeanTheSame)
{
    struct Case { const char* typed; double value; };
    // Parsing stops at a second separator, so "1,2,3" gives 1.2. Text without digits counts as 0,
    // and 5000 comes back unclamped.
    for (const auto& c : { Case { "-3,25", -3.25 }, Case { "-3.25", -3.25 }, Case { "+12,5", 12.5 },
                           Case { "", 0.0 }, Case { "-", 0.0 }, Case { "5000", 5000.0 }, Case { "1,2,3", 1.2 } })
        EXPECT_DOUBLE_EQ (centsTyped (c.typed), c.value) << c.typed;
}

TEST (CentsText, LeavingTheEditorAppliesOnlyARealEdit)
{
    EXPECT_TRUE (centsFocusLossApplies ("7,5", "3,77"));
    EXPECT_FALSE (centsFocusLossApplies ("3,77", "3,77"));   // untouched: the key keeps its full precision
    // An emptied editor would parse as 0, so applying it on focus loss would retune the key
    // without a number having been typed.
    EXPECT_FALSE (centsFocusLossApplies ("", "3,77"));
    EXPECT_FALSE (centsFocusLossApplies ("-,", "3,77"));
}

namespace
{
    const InputListTexts texts { "No input", "All inputs", "No devices found" };

    juce::var devices (const char* json) { return juce::JSON::parse (json); }
}

TEST (InputList, BuiltFromTheDevicesMessage)
{
    struct Case
    {
        const char* message; const char* wanted;
        juce::StringArray names, ids; int selected;
    };
    // The message selects "*", but the wanted id passed alongside decides the row: "b2" gives row
    // 3.
    const char* two = "{\"type\": \"devices\", \"inputs\": [{\"id\": \"a1\", \"name\": \"A\"}, {\"id\": \"b2\", \"name\": \"B\"}], \"selected\": \"*\"}";
    // Two fixed rows come before the devices. A wanted id that is not listed, even by case alone,
    // falls back to row 0. No usable inputs leave a single row. A nameless device shows its id, or
    // "?" when it has none.
    const Case cases[] = {
        { two, "*",  { "No input", "All inputs", "A", "B" }, { "", "*", "a1", "b2" }, 1 },
        { two, "b2", { "No input", "All inputs", "A", "B" }, { "", "*", "a1", "b2" }, 3 },
        { two, "B2", { "No input", "All inputs", "A", "B" }, { "", "*", "a1", "b2" }, 0 },
        { two, "gone", { "No input", "All inputs", "A", "B" }, { "", "*", "a1", "b2" }, 0 },
        { "{\"inputs\": [], \"selected\": \"\"}", "", { "No devices found" }, { "" }, 0 },
        { "{\"inputs\": 5}", "*", { "No devices found" }, { "" }, 0 },
        { "{\"inputs\": [{\"id\": \"x\", \"name\": \"\"}, {\"name\": \"\"}]}", "x",
          { "No input", "All inputs", "x", "?" }, { "", "*", "x", "" }, 2 },
    };
    for (const auto& c : cases)
    {
        const auto list = buildInputList (devices (c.message), c.wanted, texts);
        EXPECT_EQ (list.names, c.names) << c.message;
        EXPECT_EQ (list.ids, c.ids) << c.message;
        EXPECT_EQ (list.selected, c.selected) << c.message << " " << c.wanted;
    }

    const auto none = buildInputList (juce::var(), "*", texts);   // no message yet: an empty box
    EXPECT_TRUE (none.names.isEmpty());
    EXPECT_EQ (none.selected, -1);
}

TEST (InputList, RebuildKeepsTheSelectionElseTheEnginesChoice)
{
    const auto msg = devices ("{\"inputs\": [{\"id\": \"a1\", \"name\": \"A\"}], \"selected\": \"a1\"}");
    const juce::StringArray ids ("", "*", "a1");
    // Row 1 is valid, so its id wins over the "a1" in the message. Rows -1 and 7 lie outside the
    // three ids and take the message's choice.
    EXPECT_EQ (inputIdToKeep (ids, 1, msg), "*");
    EXPECT_EQ (inputIdToKeep (ids, -1, msg), "a1");
    EXPECT_EQ (inputIdToKeep (ids, 7, msg), "a1");
    EXPECT_EQ (inputIdToKeep ({}, -1, juce::var()), "");
}
