/*
 * Turns the engine's device message into the rows of the input box, as ids and shown names that
 * share one index, and finds the id that should stay selected when those rows are built again.
 */
#include "InputList.h"

InputListItems buildInputList (const juce::var& devices, const juce::String& wantedId,
                               const InputListTexts& texts)
{
    InputListItems list;
    if (devices.isVoid())
        return list;

    const auto* inputs = devices.getProperty ("inputs", {}).getArray();
    if (inputs != nullptr && ! inputs->isEmpty())
    {
        // The empty id and "*" take rows 0 and 1, so the first real input is row 2.
        list.ids.add ({});
        list.names.add (texts.noInput);
        list.ids.add ("*");
        list.names.add (texts.allInputs);

        for (const auto& input : *inputs)
        {
            list.ids.add (input.getProperty ("id", {}).toString());
            // A combo box leaves out items without text, which would shift every later id.
            auto name = input.getProperty ("name", {}).toString();
            if (name.isEmpty())
                name = list.ids[list.ids.size() - 1].isNotEmpty() ? list.ids[list.ids.size() - 1] : juce::String ("?");
            list.names.add (name);
        }
    }
    else
    {
        list.ids.add ({});
        list.names.add (texts.noDevices);
    }

    // indexOf gives -1 for an id that is no longer listed, which becomes row 0, the one with the
    // empty id.
    list.selected = juce::jmax (0, list.ids.indexOf (wantedId, false));
    return list;
}

juce::String inputIdToKeep (const juce::StringArray& ids, int selectedIndex, const juce::var& devices)
{
    // The row chosen in the box wins; the message's own "selected" counts only while no valid row
    // is chosen, such as index -1.
    if (selectedIndex >= 0 && selectedIndex < ids.size())
        return ids[selectedIndex];
    return devices.getProperty ("selected", {}).toString();
}
