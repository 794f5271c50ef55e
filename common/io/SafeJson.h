#pragma once

// JSON from outside (preset files, the saved view state) and the few JSON pieces we write.
//
//     auto value = parseJsonBounded (text);              // void when malformed or too deep
//     out << jsonQuoted (name) << ": " << jsonNumber (c);
//
// parseJsonBounded is our own parser and never recurses: juce::JSON::parse recurses once per
// nesting level (a text of many "[" exhausts the stack) and its number reader lets a "-"
// swallow any character, so no scanner ahead of it can be trusted. The language read is the
// one juce::JSON::parse reads, with the same value types (an integer that fits 32 bits is an
// int, a larger one an int64, a number with "." or an exponent a double), minus its faults:
//   - the top level is an object or an array; anything after it is ignored;
//   - strings in '"' (also in '\'' as values), escapes as juce reads them, and a UTF-16
//     surrogate pair in \u escapes gives its one character (a lone surrogate gives U+FFFD);
//   - a trailing "," before "]" or "}" is accepted, a repeated object key keeps its last value;
//   - a "-" must be followed by a digit (blanks between are allowed);
//   - an integer beyond int64, or a number that is not finite as a double, makes the whole
//     text invalid instead of wrapping;
//   - more than maxDepth nested arrays and objects, more than jsonMemberLimit members in one
//     object or more than jsonNameLimit distinct keys in all make the text invalid (each new
//     key is interned for good by juce::Identifier, and each member costs a linear search).
// juce::var frees nested values recursively, which the depth bound keeps harmless.
//
// juce::JSON::toString escapes every non-ASCII letter (six bytes each) and ignores its decimal
// limit, so our writers do those two things themselves. Any thread.

#include <juce_core/juce_core.h>

#include <optional>

/** Deepest nesting of arrays and objects parseJsonBounded lets through by default. */
constexpr int jsonDefaultMaxDepth = 64;

/** Most members of one object, and most distinct keys of one text, parseJsonBounded accepts. */
constexpr int jsonMemberLimit = 4096;
constexpr int jsonNameLimit = 4096;

/** The value of text (an object or an array), or void when text is not valid as described
    above, nests deeper than maxDepth or is empty.
*/
juce::var parseJsonBounded (const juce::String& text, int maxDepth = jsonDefaultMaxDepth);

/** text as a JSON string literal: only '"', '\\' and control characters are escaped. */
juce::String jsonQuoted (const juce::String& text);

/** A finite double as JSON with at most 15 decimal places (whole numbers as "5.0"). */
juce::String jsonNumber (double value);

/** The int a parsed value stands for, as juce::var converts it (an int; an int64 or a double,
    truncated toward zero; a bool; a string's leading integer, as String::getIntValue reads
    it), or nothing when that number lies outside int, is not finite, or v is void, an object
    or an array. Range-checked before any conversion: juce's own cast is undefined there.
*/
std::optional<int> intFromJson (const juce::var& v);

/** value as one line of JSON, laid out as juce::JSON::toString (value, true) lays it out,
    but with strings through jsonQuoted (non-ASCII stays UTF-8) and doubles through
    jsonNumber. Integers stay integers; void, non-finite numbers, methods and binary data
    give null, and so does anything nested deeper than maxDepth (parseJsonBounded would
    refuse it).
*/
juce::String jsonLine (const juce::var& value, int maxDepth = jsonDefaultMaxDepth);
