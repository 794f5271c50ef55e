/*
 * Checks a JSON reader and writer with fixed bounds, largely by comparing them with juce::JSON.
 * Numbers and strings are first written singly and read back through JUCE. The reader is then
 * pushed to its limits on depth, number range, members and names, and a text it refuses comes back
 * as a void var, which is why so many checks end in isVoid(). Integer conversion is tested apart
 * from parsing, and the last test joins both directions by writing a whole value on one line and
 * reading it again. The tests share no state.
 */
#include <gtest/gtest.h>

#include "SafeJson.h"

#include <limits>
#include <optional>

TEST (SafeJson, NumbersKeepPrecisionWithAtMostFifteenDecimals)
{
    struct Case { double value; const char* text; };
    // Two cuts show here: 1086.7924528301887 has 17 significant digits and is written with 16,
    // while 0.1234567890123456789 stops at 15 decimals. 1.0e-7 is written without an exponent, and
    // 1.0e-17 lies below the last decimal, so it becomes 0.0. Whole values keep their ".0", which
    // makes the reader return a double.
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
        // The largest loss among the cases is about 3e-13, for 1086.79..., so 1e-12 allows the
        // rounding and little more.
        EXPECT_NEAR (juce::JSON::parse ("[" + jsonNumber (c.value) + "]")[0], c.value, 1e-12);
    }
}

TEST (SafeJson, StringsEscapeOnlyQuotesBackslashesAndControls)
{
    EXPECT_EQ (jsonQuoted ("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ (jsonQuoted ("l1\nl2\r\t\x01"), "\"l1\\nl2\\r\\t\\u0001\"");
    // The literal is split before "ar" because a is a hex digit and would be taken into the escape
    // \x9f.
    const auto turkish = juce::String::fromUTF8 ("Kar\xc3\xa7\xc4\xb1\xc4\x9f""ar \xe2\x99\xaf \xf0\x9f\x8e\xb5");
    EXPECT_EQ (jsonQuoted (turkish), "\"" + turkish + "\"");

    for (auto s : { juce::String ("plain"), turkish, juce::String ("q\"\\\n\x1f/x") })
        EXPECT_EQ (juce::JSON::parse ("[" + jsonQuoted (s) + "]")[0].toString(), s);
}

TEST (SafeJson, DepthIsBoundedWithoutRecursion)
{
    // Brackets inside strings do not count; nesting does.
    EXPECT_TRUE (parseJsonBounded ("{\"a\": [1, [2]], \"b\": \"[[[[\", \"c\": '{{\\'{'}", 3).isObject());
    // The object and the two arrays make three levels, so the same nesting that passes at 3 fails
    // at 2.
    EXPECT_TRUE (parseJsonBounded ("{\"a\": [1, [2]]}", 2).isVoid());
    // The escaped quote does not end the string, so the three brackets after it are still text and
    // only the outer array counts.
    EXPECT_EQ (parseJsonBounded ("[\"\\\"[[[\"]", 1)[0].toString(), "\"[[[");

    EXPECT_TRUE (parseJsonBounded ("[[[1]]]").isArray());
    // With no limit given, 64 levels pass and 65 do not. The much longer runs below would exhaust
    // the stack of a parser that calls itself for each level.
    EXPECT_TRUE (parseJsonBounded (juce::String::repeatedString ("[", 64) + juce::String::repeatedString ("]", 64)).isArray());
    EXPECT_TRUE (parseJsonBounded (juce::String::repeatedString ("[", 65) + juce::String::repeatedString ("]", 65)).isVoid());
    EXPECT_TRUE (parseJsonBounded (juce::String::repeatedString ("[", 65536)).isVoid());
    EXPECT_TRUE (parseJsonBounded (juce::String::repeatedString ("{\"a\":", 100000)).isVoid());
    EXPECT_TRUE (parseJsonBounded ("{\"a\": 1").isVoid());
    EXPECT_TRUE (parseJsonBounded ("[1]", 0).isVoid());
}

TEST (SafeJson, HostileTextsAreInvalidNotACrash)
{
    // A depth check that takes the quote for the start of a string counts one bracket, while a
    // parser that lets the minus consume the quote meets 65,000 more. Both have to see the same
    // text.
    const juce::String deepAfterMinus = "[-\"," + juce::String::repeatedString ("[", 65000);
    const juce::String nines = juce::String::repeatedString ("9", 5000);
    // The integers lie just outside int64: one above its maximum, one below its minimum, and 2^64,
    // which would wrap to 0. 1e400 is beyond the largest double and is refused, not turned into
    // infinity.
    const juce::String hostile[] = {
        deepAfterMinus,                                  // "-" once swallowed the quote
        "[-\"]", "[-x]", "[-]", "[- ]", "{\"a\": -}",
        "{\"cents\": [" + nines + "]}",                  // once wrapped to a small integer
        "[-" + nines + "]", "[" + nines + ".5]", "[1e400]", "[-1e400]", "[" + nines + "e0]",
        "[9223372036854775808]", "[-9223372036854775809]", "[18446744073709551616]",
        juce::String::repeatedString ("{\"a\":[", 40000),
    };
    for (const auto& text : hostile)
        EXPECT_TRUE (parseJsonBounded (text).isVoid()) << text.substring (0, 60);
}

TEST (SafeJson, NumbersHaveJucesTypesAndExactRanges)
{
    struct Case { const char* text; const char* type; double value; };
    // The int range is symmetric here: -2147483648 would fit an int but comes back as int64. A
    // point or an exponent makes a double even for a whole value. Underflow is accepted, so 1e-400
    // reads as 0.
    const Case cases[] = {
        { "[5]", "int", 5 }, { "[-0]", "int", 0 }, { "[0012]", "int", 12 }, { "[- 7]", "int", -7 },
        { "[2147483647]", "int", 2147483647.0 }, { "[-2147483647]", "int", -2147483647.0 },
        { "[2147483648]", "int64", 2147483648.0 }, { "[-2147483648]", "int64", -2147483648.0 },
        { "[9223372036854775807]", "int64", 9223372036854775807.0 },
        { "[-9223372036854775808]", "int64", -9223372036854775808.0 },
        { "[5.0]", "double", 5 }, { "[1.]", "double", 1 }, { "[1.e2]", "double", 100 },
        { "[2E+3]", "double", 2000 }, { "[-1.5e-3]", "double", -0.0015 }, { "[1e-400]", "double", 0 },
        { "[1.7976931348623157e308]", "double", 1.7976931348623157e308 },
    };
    for (const auto& c : cases)
    {
        const auto v = parseJsonBounded (c.text)[0];
        const juce::String type = v.isInt() ? "int" : v.isInt64() ? "int64" : v.isDouble() ? "double" : "other";
        EXPECT_EQ (type, c.type) << c.text;
        EXPECT_EQ ((double) v, c.value) << c.text;
    }
    // A double cannot tell neighbouring values apart at this size, as 9223372036854775807.0 is
    // already 2^63, so this limit is also compared as an integer.
    EXPECT_EQ ((juce::int64) parseJsonBounded ("[-9223372036854775808]")[0], std::numeric_limits<juce::int64>::min());
}

TEST (SafeJson, ReadsWhatJuceReadsWithTheSameValues)
{
    // Ordinary texts, JUCE's looser forms among them: both parsers give the same value.
    const char* texts[] = {
        "{}", "[]", " \r\n\t[ ]", "[1, 2.5, -3, true, false, null, \"s\"]",
        "{\"type\": \"varnoth-drem-preset\", \"v\": 1, \"cents\": [0.0, 100, -15.09433962264151]}",
        "{\"a\": {\"b\": [[], {}, [{\"c\": 'single'}]]}}",
        "[1, 2,]", "{\"a\": 1,}", "{\"a\": 1, \"a\": 2}",
        "[\"esc \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\a \\q \\u00e7\\u011f\"]",
        "[\"raw \xc3\xa7\xe2\x99\xaf\"]", "[1] trailing text is ignored", "[1.5e3, 0.25, 1E2]",
        "{\"v\":1,\"src\":{\"type\":\"scl\",\"name\":\"x\",\"degrees\":[701.955,1200]},\"lang\":\"tr\"}",
    };
    for (const char* t : texts)
    {
        const auto text = juce::String::fromUTF8 (t);
        const auto ours = parseJsonBounded (text);
        const auto juces = juce::JSON::parse (text);
        // If both parsers failed, their void results would print alike and the comparison below
        // would pass, so failure is ruled out first.
        EXPECT_FALSE (ours.isVoid()) << t;
        EXPECT_EQ (juce::JSON::toString (ours, true), juce::JSON::toString (juces, true)) << t;
    }

    // The accepted looseness has edges: one trailing comma is fine above, but an empty slot as in
    // [1,,2] or [,] is not. Leading zeros are allowed, but a leading plus or point is not.
    const char* invalid[] = { "", "   ", "5", "\"s\"", "true", "[1,,2]", "[,]", "{\"a\" 1}", "{'a': 1}",
                              "{\"\": 1}", "{a: 1}", "[tru]", "[nul]", "[01x]", "[1.5.5]", "[1e]", "[1e+]",
                              "[.5]", "[+1]", "[\"abc]", "[\"\\u12\"]", "[\"\\u0000\"]", "[1 2]", "{\"a\":1 \"b\":2}" };
    for (const char* t : invalid)
        EXPECT_TRUE (parseJsonBounded (t).isVoid()) << t;
}

TEST (SafeJson, SurrogatePairsInEscapesGiveOneCharacter)
{
    // juce::JSON::toString writes a character beyond U+FFFF as two escapes.
    const auto clef = juce::String::charToString ((juce::juce_wchar) 0x1d11e);
    const auto written = juce::JSON::toString (juce::var (juce::Array<juce::var> { clef }), true);
    EXPECT_EQ (parseJsonBounded (written)[0].toString(), clef);

    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    EXPECT_EQ (parseJsonBounded ("[\"\\ud834x\"]")[0].toString(), replacement + "x");
    EXPECT_EQ (parseJsonBounded ("[\"\\udd1e\"]")[0].toString(), replacement);
    // The second escape is no low surrogate, so it is not used up by the pair: the lone half
    // becomes U+FFFD and the A is kept.
    EXPECT_EQ (parseJsonBounded ("[\"\\ud834\\u0041\"]")[0].toString(), replacement + "A");
}

TEST (SafeJson, ObjectsAreBoundedInMembersAndNames)
{
    // object (2, true) gives {"k0":0,"k1":0}.
    const auto object = [] (int members, bool distinct)
    {
        juce::String text ("{");
        for (int i = 0; i < members; ++i)
            text << (i > 0 ? "," : "") << "\"k" << (distinct ? i : 0) << "\":0";
        return text + "}";
    };
    EXPECT_TRUE (parseJsonBounded (object (jsonMemberLimit, true)).isObject());
    EXPECT_TRUE (parseJsonBounded (object (jsonMemberLimit + 1, true)).isVoid());

    // Many objects of few repeated names are fine; too many distinct names are not.
    juce::String repeated ("["), distinct ("[");
    // Each object has a single member, so only the number of different names across the whole text
    // can reach a limit. The comma left after the last object is one the reader accepts.
    for (int i = 0; i < 3 * jsonNameLimit; ++i)
    {
        repeated << "{\"a\":" << i << "},";
        distinct << "{\"n" << i << "\":0},";
    }
    EXPECT_TRUE (parseJsonBounded (repeated + "]").isArray());
    EXPECT_TRUE (parseJsonBounded (distinct + "]").isVoid());
}

TEST (SafeJson, IntsAreRangeCheckedBeforeConversion)
{
    const int maxInt = std::numeric_limits<int>::max(), minInt = std::numeric_limits<int>::min();
    struct Case { juce::var value; std::optional<int> expected; };
    // Doubles are cut towards zero before the range counts: 2147483647.5 still gives the largest
    // int, 2147483648.0 gives nothing. Strings yield their leading integer, or 0 without one, so a
    // result of 0 does not prove that a number was there. Void, arrays and objects give no value.
    const Case cases[] = {
        { 7, 7 }, { -7, -7 }, { (juce::int64) maxInt, maxInt }, { (juce::int64) minInt, minInt },
        { (juce::int64) maxInt + 1, std::nullopt }, { (juce::int64) 4294967297LL, std::nullopt },   // would wrap to 1
        { 24.0, 24 }, { 24.9, 24 }, { -24.9, -24 }, { 2147483647.5, maxInt }, { -2147483648.5, minInt },
        { 2147483648.0, std::nullopt }, { -2147483649.0, std::nullopt }, { 1e300, std::nullopt }, { -1e300, std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), std::nullopt }, { std::numeric_limits<double>::infinity(), std::nullopt },
        { true, 1 }, { false, 0 },
        { "1", 1 }, { " -12abc", -12 }, { "+3", 3 }, { "x", 0 }, { "", 0 },
        { "2147483647", maxInt }, { "-2147483648", minInt }, { "2147483648", std::nullopt },
        { juce::String::repeatedString ("9", 400), std::nullopt },
        { juce::var(), std::nullopt }, { juce::var (juce::Array<juce::var> { 1 }), std::nullopt },
        { juce::var (new juce::DynamicObject()), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (intFromJson (c.value), c.expected) << juce::JSON::toString (c.value, true);
}

TEST (SafeJson, OneLineWriterKeepsUtf8AndReadsBackTheSameValue)
{
    // 2,000 × "ş": two bytes each as UTF-8, where juce::JSON::toString writes six.
    const auto name = juce::String::repeatedString (juce::String::fromUTF8 ("\xc5\x9f"), 2000);
    juce::var degrees;
    // append turns the void var into an array on the first pass.
    for (double d : { 100.0, 203.77358490566, 1200.0 })
        degrees.append (d);
    auto* src = new juce::DynamicObject();
    src->setProperty ("type", "scl");
    src->setProperty ("name", name + "\"\\\n");
    src->setProperty ("degrees", degrees);
    auto* state = new juce::DynamicObject();
    state->setProperty ("v", 1);
    // The var takes a counted reference to the raw object, which owns it from here on; the outer
    // object is taken over the same way below.
    state->setProperty ("src", juce::var (src));
    state->setProperty ("big", (juce::int64) 1 << 40);
    state->setProperty ("all", true);
    state->setProperty ("none", juce::var());
    state->setProperty ("nan", std::numeric_limits<double>::quiet_NaN());
    const juce::var value (state);

    const auto line = jsonLine (value);
    EXPECT_FALSE (line.containsChar ('\n'));
    // The name takes 2000 * 2 = 4000 bytes, which leaves 200 for the rest. Six-byte escapes would
    // need 12,000 for the name alone.
    EXPECT_LT (line.getNumBytesAsUTF8(), (size_t) 4200);
    EXPECT_TRUE (line.startsWith ("{\"v\": 1, \"src\": {\"type\": \"scl\""));

    const auto back = parseJsonBounded (line);
    EXPECT_TRUE (back["v"].isInt());
    EXPECT_EQ (back["src"]["name"].toString(), name + "\"\\\n");
    EXPECT_EQ (back["src"]["degrees"].size(), 3);
    EXPECT_EQ ((double) back["src"]["degrees"][1], 203.77358490566);
    EXPECT_TRUE (back["src"]["degrees"][2].isDouble());
    EXPECT_EQ ((juce::int64) back["big"], (juce::int64) 1 << 40);
    EXPECT_TRUE ((bool) back["all"]);
    EXPECT_TRUE (back["none"].isVoid());
    // JSON has no form for NaN, so it reads back like the void member before it.
    EXPECT_TRUE (back["nan"].isVoid());
    EXPECT_TRUE (juce::JSON::parse (line)["src"]["name"] == name + "\"\\\n");

    // Nothing deeper than the reader's bound is written as such.
    juce::var deep (juce::Array<juce::var> {});
    // A hundred wraps around the empty array make 101 levels, well past the 64 the reader takes by
    // default. The writer has to limit the depth itself for its line to remain readable.
    for (int i = 0; i < 100; ++i)
        deep = juce::var (juce::Array<juce::var> { deep });
    EXPECT_TRUE (parseJsonBounded (jsonLine (deep)).isArray());
}
