// Feeds arbitrary bytes to the bounded XML readers: as a decoded text to parseXmlBounded and
// as a binary state to xmlFromBinaryBounded (with and without the "VC2!" framing in front).
// Besides the sanitizers' own checks: a result is no deeper than the bound.

#include "OutsideText.h"
#include "SafeXml.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
void checkDepth (const juce::XmlElement* root)
{
    if (root == nullptr)
        return;

    std::vector<std::pair<const juce::XmlElement*, int>> pending { { root, 1 } };
    while (! pending.empty())
    {
        const auto [e, depth] = pending.back();
        pending.pop_back();
        if (depth > xmlDefaultMaxDepth)
            std::abort();
        for (auto* child : e->getChildIterator())
            pending.push_back ({ child, depth + 1 });
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    checkDepth (parseXmlBounded (decodeOutsideText (data, size)).get());
    checkDepth (xmlFromBinaryBounded (data, (int) size).get());

    // The same bytes as the text of a framed state.
    std::vector<uint8_t> framed (8 + size);
    const uint32_t magic = 0x21324356, length = (uint32_t) size;
    std::memcpy (framed.data(), &magic, 4);
    std::memcpy (framed.data() + 4, &length, 4);
    if (size > 0)
        std::memcpy (framed.data() + 8, data, size);
    checkDepth (xmlFromBinaryBounded (framed.data(), (int) framed.size()).get());
    return 0;
}
