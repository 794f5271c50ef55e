// The test instrument as a VST3 plug-in of its own, for the headless host test only.
#include "TestInstrument.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestInstrument (TestInstrumentKind::stereo);
}
