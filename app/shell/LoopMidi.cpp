/*
 * Starts the first loopMIDI executable found under the program-files folders, unless its process
 * already runs.
 */
#include "LoopMidi.h"

#include "Processes.h"

juce::Array<juce::File> loopMidiCandidates()
{
    juce::Array<juce::File> candidates;
    for (const auto& folder : platform::programFilesFolders())
        candidates.add (folder.getChildFile ("Tobias Erichsen").getChildFile ("loopMIDI").getChildFile ("loopMIDI.exe"));
    return candidates;
}

void ensureLoopMidiRunning()
{
    if (platform::isProcessRunning ("loopMIDI.exe"))
        return;

    for (const auto& exe : loopMidiCandidates())
    {
        if (exe.existsAsFile())
        {
            // One start is enough, so a copy in a later folder is not tried.
            exe.startAsProcess();
            return;
        }
    }
}
