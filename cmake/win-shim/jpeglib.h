// JUCE includes jpeglib.h inside a namespace of its own and expects the library's
// `boolean` there; with the Windows headers the type lives in the global namespace.
#include_next <jpeglib.h>
typedef ::boolean boolean;
