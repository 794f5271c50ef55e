// Feeds arbitrary bytes, decoded as outside files are, to parseJsonBounded. Besides the
// sanitizers' own checks: a result is an array or an object no deeper than the bound, every
// number in it is finite, and what juce::JSON writes of it reads back to the same text.

#include "OutsideText.h"
#include "SafeJson.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
void checkShape (const juce::var& root)
{
    std::vector<std::pair<const juce::var*, int>> pending { { &root, 1 } };
    while (! pending.empty())
    {
        const auto [v, depth] = pending.back();
        pending.pop_back();

        if (v->isDouble() && ! std::isfinite ((double) *v))
            std::abort();

        const bool container = v->isArray() || v->isObject();
        if (container && depth > jsonDefaultMaxDepth)
            std::abort();

        if (const auto* array = v->getArray())
            for (const auto& e : *array)
                pending.push_back ({ &e, depth + 1 });
        else if (auto* object = v->getDynamicObject())
            for (const auto& p : object->getProperties())
                pending.push_back ({ &p.value, depth + 1 });
    }
}

bool hasSurrogates (const juce::String& s)
{
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0xd800 && c <= 0xdfff)
            return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = decodeOutsideText (data, size);
    const auto value = parseJsonBounded (text);

    if (value.isVoid())
        return 0;
    if (! value.isArray() && ! value.isObject())
        std::abort();
    checkShape (value);

    // juce::JSON writes a raw surrogate as an escape that reads back as U+FFFD.
    if (! hasSurrogates (text))
    {
        const auto written = juce::JSON::toString (value, true);
        if (juce::JSON::toString (parseJsonBounded (written), true) != written)
            std::abort();
    }
    return 0;
}
