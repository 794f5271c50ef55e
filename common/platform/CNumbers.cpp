#include "CNumbers.h"

#include <clocale>
#include <cstdlib>

#if defined(_WIN32)
 #include <locale.h>

using CLocaleHandle = _locale_t;

static CLocaleHandle makeCLocale() noexcept  { return _create_locale (LC_ALL, "C"); }

static double strtodIn (CLocaleHandle loc, const char* text, char** end) noexcept
{
    return _strtod_l (text, end, loc);
}
#else
 #include <locale.h>

using CLocaleHandle = locale_t;

static CLocaleHandle makeCLocale() noexcept  { return newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (0)); }

static double strtodIn (CLocaleHandle loc, const char* text, char** end) noexcept
{
    return strtod_l (text, end, loc);
}
#endif

double strtodC (const char* text, char** end) noexcept
{
    // Made once and kept for the life of the process; creating it cannot fail short of
    // memory, and then plain strtod is the best there is.
    static const CLocaleHandle cLocale = makeCLocale();

    if (cLocale == CLocaleHandle {})
        return std::strtod (text, end);

    return strtodIn (cLocale, text, end);
}
