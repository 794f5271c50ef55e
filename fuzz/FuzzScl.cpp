// Feeds arbitrary bytes to parseScl. Besides the sanitizers' own checks, any scale it
// returns must hold 1..1024 finite degrees.

#include "Scala.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);

    if (const auto scale = parseScl (text))
    {
        if (scale->degrees.empty() || scale->degrees.size() > 1024)
            std::abort();

        for (double d : scale->degrees)
            if (! std::isfinite (d))
                std::abort();
    }

    return 0;
}
