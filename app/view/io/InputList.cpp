/*
 * Turns a "devices" message into the combo box's ids and names and picks the item to select. Both
 * lists grow together, so an index means the same item in each.
 */
#include "InputList.h"

#include "UiProtocol.h"

InputListItems buildInputList (const juce::var& devices, const juce::String& wantedId,
                               const InputListTexts& texts)
{
    InputListItems list;
    if (devices.isVoid())
        return list;

    const auto inputs = protocol::readDevices (devices).inputs;
    if (! inputs.empty())
    {
        list.ids.add ({});
        list.names.add (texts.noInput);
        list.ids.add ("*");
        list.names.add (texts.allInputs);

        for (const auto& input : inputs)
        {
            list.ids.add (input.id);
            // A combo box leaves out items without text, which would shift every later id.
            list.names.add (input.name.isNotEmpty() ? input.name : input.id.isNotEmpty() ? input.id : juce::String ("?"));
        }
    }
    else
    {
        list.ids.add ({});
        list.names.add (texts.noDevices);
    }

    // indexOf gives -1 for an id that is not listed, which becomes item 0; the comparison is
    // case-sensitive.
    list.selected = juce::jmax (0, list.ids.indexOf (wantedId, false));
    return list;
}

juce::String inputIdToKeep (const juce::StringArray& ids, int selectedIndex, const juce::var& devices)
{
    if (selectedIndex >= 0 && selectedIndex < ids.size())
        return ids[selectedIndex];
    // With no valid selection, such as index -1, the choice reported by the engine stands in.
    return protocol::readDevices (devices).selected;
}
