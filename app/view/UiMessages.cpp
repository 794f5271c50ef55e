/*
 * Builds outgoing messages and turns incoming ones into typed state. Values are looked up by
 * property name, and a missing one reads as void, which becomes an empty text, 0 or false.
 */
#include "UiMessages.h"

juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();

    for (const auto& [key, value] : properties)
        object->setProperty (key, value);

    return juce::var (object);
}

juce::String messageType (const juce::var& message)
{
    return message["type"].toString();
}

void EngineStatus::applyPort (const juce::var& message)
{
    portStatus = message["status"].toString();

    const auto name = message["name"].toString();
    // A report without a name keeps the last known one, whereas the status is replaced even by an
    // empty text.
    if (name.isNotEmpty())
        portName = name;

    const auto mode = message["mode"].toString();
    if (mode == "auto" || mode == "mts" || mode == "mpe")
        outputMode = mode;

    const auto active = message["active"].toString();
    if (active == "mts" || active == "mpe")
        activeOutput = active;
}

void EngineStatus::applyMts (const juce::var& message)
{
    mtsStatus = message["status"].toString();
    mtsClients = (int) message["clients"];
}

std::optional<NoteMessage> readNoteMessage (const juce::var& message)
{
    const auto key = message["key"];

    if (! (key.isInt() || key.isInt64()))
        return std::nullopt;

    // The range is checked at 64 bits: narrowed to int first, 4294967356 would wrap to 60 and pass
    // as a key.
    const auto k = (juce::int64) key;

    if (k < 0 || k > 127)
        return std::nullopt;

    NoteMessage note;
    note.key = (int) k;
    note.velocity = (int) message["vel"];
    note.on = (bool) message["on"] && note.velocity > 0;
    return note;
}
