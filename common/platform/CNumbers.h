#pragma once

// Number reading that ignores the process locale: file formats write '.' as the decimal
// point whatever language the user runs in. The same code and the same results on every
// platform. Safe from any thread.

/** strtod in the C locale: the same forms (leading white space, a sign, decimal with an
    optional exponent, hexadecimal with an optional binary exponent, inf, infinity, nan and
    nan(...), letter case ignored), the same correctly rounded value and the same end pointer,
    also for a text that holds no number (0, end = text). A value too large gives infinity,
    one too small for a double gives zero, both with the sign read. errno is left alone.
*/
double strtodC (const char* text, char** end) noexcept;
