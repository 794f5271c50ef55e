#pragma once

// JSON from outside (files on disk) and the few JSON pieces we write ourselves.
//
//     auto value = parseJsonBounded (text);              // void when malformed or too deep
//     out << jsonQuoted (name) << ": " << jsonNumber (c);
//
// juce::JSON::parse recurses once per nesting level, so a file of many "[" would exhaust
// the stack; the depth is checked first. juce::JSON::toString escapes every non-ASCII
// letter and ignores its decimal limit, so our writers do those two things themselves.

#include <juce_core/juce_core.h>

/** Deepest nesting of arrays and objects parseJsonBounded lets through by default. */
constexpr int jsonDefaultMaxDepth = 64;

/** The deepest nesting of "[" and "{" in text, strings skipped the way juce::JSON reads them. */
int jsonNestingDepth (const juce::String& text);

/** juce::JSON::parse of text, or void when it fails or nests deeper than maxDepth. */
juce::var parseJsonBounded (const juce::String& text, int maxDepth = jsonDefaultMaxDepth);

/** text as a JSON string literal: only '"', '\\' and control characters are escaped. */
juce::String jsonQuoted (const juce::String& text);

/** A finite double as JSON with at most 15 decimal places (whole numbers as "5.0"). */
juce::String jsonNumber (double value);
