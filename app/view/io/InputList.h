#pragma once

// The items of the MIDI-input combo box, built from the engine's "devices" message.
//
//     auto list = buildInputList (devices, "*", texts);
//     for (int i = 0; i < list.names.size(); ++i)  box.addItem (list.names[i], i + 1);
//     box.setSelectedItemIndex (list.selected, juce::dontSendNotification);
//
// Plain logic; message thread.

#include <juce_core/juce_core.h>

/** The three fixed item texts, in the current language. */
struct InputListTexts
{
    juce::String noInput, allInputs, noDevices;
};

/** Parallel lists: item i shows names[i] and stands for the engine identifier ids[i]
    ("" no input, "*" all inputs). selected is the item to show, -1 when there are no items.
*/
struct InputListItems
{
    juce::StringArray ids, names;
    int selected = -1;
};

/** The items for devices (void before any "devices" message: no items), selecting wantedId
    when it is listed, else the first item.
*/
InputListItems buildInputList (const juce::var& devices, const juce::String& wantedId,
                               const InputListTexts& texts);

/** The identifier to keep when the list is rebuilt: the selected item's when one is
    selected, else the "selected" of the last "devices" message.
*/
juce::String inputIdToKeep (const juce::StringArray& ids, int selectedIndex, const juce::var& devices);
