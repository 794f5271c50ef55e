#include "OutsideText.h"

#include "platform/RegularFile.h"

#include <climits>

juce::String decodeOutsideText (const void* data, std::size_t size)
{
    if (size == 0 || size > (std::size_t) INT_MAX)
        return {};
    // A UTF-8 byte-order mark alone: JUCE would read the byte after it.
    if (size == 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        return {};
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
