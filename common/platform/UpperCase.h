#pragma once

// Upper-casing of user-visible text, the same letters on every platform.
//
//     platform::toUpperCase ("Polifoni · bend aralığı")   // "POLIFONI · BEND ARALIĞI"
//
// The C libraries disagree: towupper in the C locale leaves every letter beyond ASCII alone
// on Linux, while Windows capitalises them. This follows Windows' own upper-casing for the
// Latin letters the texts use: ASCII, Latin-1 (ß and µ stay as they are, ÿ gives Ÿ) and Latin
// Extended-A (ğ→Ğ, ş→Ş, ı→I; i gives I, never İ). Every other character stays as it is.
// Safe from any thread.

#include <string>
#include <string_view>

namespace platform
{

/** The capital of c, or c itself where it has none in the tables above. */
char32_t toUpperCase (char32_t c) noexcept;

/** The UTF-8 text with each character upper-cased; bytes that are no valid UTF-8 are kept. */
std::string toUpperCase (std::string_view utf8);

} // namespace platform
