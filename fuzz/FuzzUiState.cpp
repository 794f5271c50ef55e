// Feeds arbitrary bytes as the saved view state's text to restoreUiState, as the view gets
// it from the engine. Besides the sanitizers' own checks (a cast of a double beyond int among
// them): the model stays within its rules.

#include "MtsEsp.h"
#include "OutsideText.h"
#include "TuningNames.h"
#include "UiStateCodec.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    TuningModel model;
    restoreUiState (juce::var (decodeOutsideText (data, size)), model);

    const auto& s = model.source;
    if (model.karar < 0 || model.karar > 11 || model.octave < TuningModel::minOctave
         || model.octave > TuningModel::maxOctave || model.selectedNote < 0 || model.selectedNote > 127
         || (s.kind == TuningSource::Kind::scala && (s.sclDegrees.empty() || s.sclDegrees.size() > 1024))
         || (s.kind == TuningSource::Kind::makam && (s.makamIndex < 0 || s.makamIndex >= makamCount())))
        std::abort();

    // Restored or computed, an offset never lies beyond what is played.
    for (double x : model.keyOffsets)
        if (! std::isfinite (x) || std::abs (x) > offsetLimit)
            std::abort();

    // What restores must build again.
    (void) buildUiState (model, true, "en");
    return 0;
}
