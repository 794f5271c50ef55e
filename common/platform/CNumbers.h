#pragma once

// Number reading that ignores the process locale: file formats write '.' as the decimal
// point whatever language the user runs in. Safe from any thread.

/** strtod in the C locale: the same forms (decimal, exponent, hexadecimal, inf, nan), the
    same end pointer, but '.' is always the decimal point.
*/
double strtodC (const char* text, char** end) noexcept;
