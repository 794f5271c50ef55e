// The factory function JUCE's VST3 client calls once per plug-in instance.
#include "DremHostProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DremHostProcessor();
}
