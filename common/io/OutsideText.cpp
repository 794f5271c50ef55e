#include "OutsideText.h"

#include "platform/RegularFile.h"

#include <climits>
#include <vector>

namespace
{
/** True when the bytes up to the first NUL are well-formed UTF-8: no overlong form, no
    surrogate, nothing above U+10FFFF.
*/
bool isStrictUtf8 (const juce::uint8* p, std::size_t n)
{
    for (std::size_t i = 0; i < n && p[i] != 0;)
    {
        const auto b = p[i];
        if (b < 0x80)
        {
            ++i;
            continue;
        }

        int extra = 0;
        juce::uint8 lo = 0x80, hi = 0xbf;   // the bounds of the second byte
        if      (b >= 0xc2 && b <= 0xdf) extra = 1;
        else if (b == 0xe0)              { extra = 2; lo = 0xa0; }
        else if (b == 0xed)              { extra = 2; hi = 0x9f; }
        else if (b >= 0xe1 && b <= 0xef) extra = 2;
        else if (b == 0xf0)              { extra = 3; lo = 0x90; }
        else if (b >= 0xf1 && b <= 0xf3) extra = 3;
        else if (b == 0xf4)              { extra = 3; hi = 0x8f; }
        else
            return false;

        if (n - i <= (std::size_t) extra || p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((p[i + (std::size_t) k] & 0xc0) != 0x80)
                return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}
} // namespace

juce::String decodeOutsideText (const void* data, std::size_t size)
{
    if (size == 0 || size > (std::size_t) INT_MAX)
        return {};
    // A UTF-8 byte-order mark alone: JUCE would read the byte after it.
    if (size == 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        return {};

    auto* bytes = static_cast<const juce::uint8*> (data);
    if (size > 1 && ! juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                 && ! juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data))
    {
        auto* start = bytes;
        auto n = size;
        if (n >= 3 && juce::CharPointer_UTF8::isByteOrderMark (start))
        {
            start += 3;
            n -= 3;
        }

        // JUCE takes overlong forms and surrogates for UTF-8 and keeps their bytes, which its
        // own functions then count in different ways (a name's check and its writer disagree).
        // Such text is read as Windows-1252, as JUCE reads any other text that is not UTF-8.
        if (juce::CharPointer_UTF8::isValidString ((const char*) start, (int) n) && ! isStrictUtf8 (start, n))
        {
            std::vector<juce::juce_wchar> chars;
            chars.reserve (n + 1);
            for (std::size_t i = 0; i < n && start[i] != 0; ++i)
                chars.push_back (juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage (start[i]));
            chars.push_back (0);
            return juce::String (juce::CharPointer_UTF32 (chars.data()));
        }
    }
    return juce::String::createStringFromData (data, (int) size);
}

TextRead readOutsideText (const juce::File& file, std::size_t limit, juce::String& text)
{
    text.clear();
    if (file == juce::File())
        return TextRead::unreadable;

    std::string bytes;
    switch (platform::readRegularFile (file.getFullPathName().toStdString(), limit, bytes))
    {
        case platform::ReadResult::ok:
            text = decodeOutsideText (bytes.data(), bytes.size());
            return TextRead::ok;
        case platform::ReadResult::tooLarge:
            return TextRead::tooLarge;
        case platform::ReadResult::unreadable:
            break;
    }
    return TextRead::unreadable;
}
