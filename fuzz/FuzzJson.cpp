// Feeds arbitrary bytes, decoded as outside files are, to parseJsonBounded. Besides the
// sanitizers' own checks: a result is an array or an object no deeper than the bound, every
// number in it is finite, and what juce::JSON writes of it reads back to the same value.

#include "OutsideText.h"
#include "SafeJson.h"

#include <algorithm>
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

// juce::JSON writes doubles with 15 or 16 significant digits, so a double may come back one
// step away; everything else must come back as it was.
bool sameValue (const juce::var& a, const juce::var& b)
{
    if (a.isDouble() || b.isDouble())
    {
        if (! (a.isDouble() && b.isDouble()))
            return false;
        const auto x = (double) a, y = (double) b;
        return x == y || std::abs (x - y) <= 1e-14 * std::max (std::abs (x), std::abs (y));
    }

    if (const auto* arrayA = a.getArray())
    {
        const auto* arrayB = b.getArray();
        if (arrayB == nullptr || arrayA->size() != arrayB->size())
            return false;
        for (int i = 0; i < arrayA->size(); ++i)
            if (! sameValue (arrayA->getReference (i), arrayB->getReference (i)))
                return false;
        return true;
    }

    if (auto* objectA = a.getDynamicObject())
    {
        auto* objectB = b.getDynamicObject();
        if (objectB == nullptr)
            return false;
        const auto& pa = objectA->getProperties();
        const auto& pb = objectB->getProperties();
        if (pa.size() != pb.size())
            return false;
        for (int i = 0; i < pa.size(); ++i)
            if (pa.getName (i) != pb.getName (i) || ! sameValue (pa.getValueAt (i), pb.getValueAt (i)))
                return false;
        return true;
    }

    return a.hasSameTypeAs (b) && a == b;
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
        if (! sameValue (parseJsonBounded (juce::JSON::toString (value, true)), value))
            std::abort();
    }
    return 0;
}
