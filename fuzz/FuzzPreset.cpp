// Feeds arbitrary bytes, decoded as preset files are, to the preset reader. Besides the
// sanitizers' own checks: an accepted preset keeps every rule of the list.

#include "OutsideText.h"
#include "Presets.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > presetFileLimit)
        return 0;

    const auto entry = parsePresetText (decodeOutsideText (data, size), "fuzz");
    if (! entry)
        return 0;

    if (entry->karar < 0 || entry->karar > 11 || entry->name.isEmpty() || entry->name.length() > presetNameLength
         || entry->base.length() > presetNameLength
         || ! (entry->family == "tr" || entry->family == "ar" || entry->family == "scl"))
        std::abort();

    for (double c : entry->cents)
        if (! std::isfinite (c) || std::abs (c) > 4800.0)
            std::abort();
    return 0;
}
