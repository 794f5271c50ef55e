/*
 * Loads a scale in two stages: readOutsideText bounds and decodes the file, then parseSclText
 * passes the text to parseScl.
 */
#include "SclFile.h"

#include "OutsideText.h"

std::optional<ScalaScale> parseSclText (const juce::String& text)
{
    return parseScl (text.toStdString());
}

SclFileRead readSclFile (const juce::File& file)
{
    SclFileRead read;
    juce::String text;

    switch (readOutsideText (file, sclFileLimit, text))
    {
        case TextRead::tooLarge:
            read.status = SclFileRead::Status::tooLarge;
            return read;
        case TextRead::unreadable:
            // read starts out invalid, so neither this case nor a failed parse below sets a
            // status.
            return read;
        case TextRead::ok:
            break;
    }

    if (auto scale = parseSclText (text))
    {
        read.status = SclFileRead::Status::ok;
        read.text = text;
        read.scale = std::move (*scale);
    }
    return read;
}
