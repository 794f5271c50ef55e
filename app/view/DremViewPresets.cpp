// DremView: the My-presets list, saving, applying and deleting presets.

#include "DremView.h"

#include "TuningNames.h"

// The whole vector is replaced, so an index or reference into presets from before this call no
// longer holds. The Empty entry gets its texts in the language of this moment.
void DremView::rebuildMyPresets()
{
    presets = listPresets (presetsFolder, uiText ("emptyPreset"), uiText ("emptyBase"));
}

bool DremView::savePreset (const juce::String& name)
{
    const auto& source = tuning.source;
    const auto cents = currentTwelveCents();

    PresetEntry entry;
    entry.name = storedPresetName (name);
    entry.karar = tuning.effectiveKarar();
    std::copy (cents.begin(), cents.end(), std::begin (entry.cents));

    // Base and family describe the source the preset comes from, so they are read before the same
    // tuning.source is overwritten below.
    switch (source.kind)
    {
        case TuningSource::Kind::scala:
            entry.base = source.sclName;
            entry.family = "scl";
            break;
        case TuningSource::Kind::preset:
            entry.base = source.presetName;
            entry.family = source.presetFamily == "ar" ? "ar" : "tr";
            break;
        case TuningSource::Kind::makam:
            entry.base = makamDisplayName (source.makamIndex);
            entry.family = isArabicMakam (source.makamIndex) ? "ar" : "tr";
            break;
    }

    // Nothing in the tuning has changed up to here, so a failed write leaves source and tonic as
    // they were.
    const auto file = writePresetFile (presetsFolder, entry);

    if (! file)
    {
        setStatus (uiText ("presetFail"), true);
        return false;
    }

    // The keys keep exactly the offsets they had, other octaves included.
    auto& s = tuning.source;
    s.kind = TuningSource::Kind::preset;
    s.presetName = entry.name;
    // Only "ar" stays Arabic: a preset saved from a Scala file keeps "scl" in its entry but counts
    // as "tr" here.
    s.presetFamily = entry.family == "ar" ? "ar" : "tr";
    std::copy (std::begin (entry.cents), std::end (entry.cents), std::begin (s.presetCents));
    s.presetFile = *file;
    tuning.karar = entry.karar;

    rebuildMyPresets();
    selectTab (2);
    keepSelectedCardVisible();
    refreshEditControls();
    markDirty (true);
    setStatus (uiText ("presetSaved", entry.name), false);
    return true;
}

void DremView::applyPreset (const PresetEntry& entry)
{
    tuning.selectPreset (entry.name, entry.family == "ar" ? "ar" : "tr", entry.file, entry.cents, entry.karar);
    refreshEditControls();
    markDirty (true);
    repaint();
    keepSelectedCardVisible();
}

void DremView::deletePreset (int index)
{
    // An entry without a file is the Empty one.
    if (index < 0 || index >= (int) presets.size() || presets[(size_t) index].file == juce::File())
        return;

    // A copy, because the rebuild below replaces the vector while the toast still needs the name.
    // The tuning is not touched, so deleting the preset in use moves no key.
    const auto entry = presets[(size_t) index];
    const bool removed = removePresetFile (entry.file);

    rebuildMyPresets();
    // One card fewer can shorten the scroll range: with a target of 300 and a new maximum of 180,
    // the row goes to 180 instead of resting past its end.
    anim.cardScrollTarget = juce::jlimit (0.0f, maxCardScroll(), anim.cardScrollTarget);

    // A file the bin did not take stays, and the toast says so.
    setStatus (uiText (removed ? "presetDel" : "presetBinFail", entry.name), ! removed);
    repaint();
}
