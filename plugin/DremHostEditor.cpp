// The editor's controls: construction, refresh from the processor, handlers, the plug-in
// list and the .scl dialog. Painting and layout: EditorPaint.cpp, KeyDisplay.cpp.
#include "DremHostEditor.h"
#include "DremHostProcessor.h"
#include "OutsideText.h"

#include <cmath>

namespace
{
// juce::String takes a plain char literal as ASCII, so text with Turkish letters, ± or ♯ has to
// pass through here.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** The largest crash marker left for JUCE to read: it holds a few plug-in paths. */
constexpr juce::int64 crashMarkerLimit = 1 << 20;

const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// The first spelling must match the name in builtInMakams() exactly, as the two are compared with
// strcmp. A makam missing here is shown under its catalogue name in both languages.
const std::pair<const char*, const char*> turkishSpellings[] = {
    { "Ussak", "Uşşak" },
    { "Huseyni", "Hüseyni" },
    { "Karcigar", "Karcığar" },
    { "Humayun", "Hümayun" },
    { "Huzzam", "Hüzzam" },
    { "Kurdilihicazkar", "Kürdilihicazkar" },
    { "Cargah", "Çargah" },
    { "Rast (Arabic)", "Rast (Arap)" },
    { "Saba (Arabic)", "Saba (Arap)" } };
}

//==============================================================================
juce::String DremHostEditor::makamLabel (const char* name, bool turkish)
{
    if (turkish && name != nullptr)
        for (const auto& [catalogue, spelled] : turkishSpellings)
            if (std::strcmp (catalogue, name) == 0)
                return utf8 (spelled);

    return utf8 (name);
}

juce::String DremHostEditor::displayNoteName (int pitchClass)
{
    // Values out of range are clamped: 1 gives C♯, 12 gives B.
    return juce::String (noteNames[juce::jlimit (0, 11, pitchClass)]).replace ("#", utf8 ("♯"));
}

juce::String DremHostEditor::pickText (const char* english, const char* turkish) const
{
    return utf8 (processor.turkish ? turkish : english);
}

//==============================================================================
DremHostEditor::DremHostEditor (DremHostProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), keys (p)
{
    setLookAndFeel (&lookAndFeel);
    lookAndFeel.setColour (juce::ListBox::backgroundColourId, palette::well);
    lookAndFeel.setColour (juce::ListBox::textColourId, palette::text);
    lookAndFeel.setColour (juce::TableHeaderComponent::backgroundColourId, palette::cardHi);
    lookAndFeel.setColour (juce::TableHeaderComponent::textColourId, palette::muted);
    lookAndFeel.setColour (juce::TableHeaderComponent::outlineColourId, palette::lineFaint);

    mtsMasterToggle.setButtonText ("MTS-ESP master");
    enButton.setButtonText ("EN");
    trButton.setButtonText ("TR");

    addItems();

    for (auto* c : std::initializer_list<juce::Component*> {
             &chooseSynthButton, &editorButton, &syncButton, &loadSclButton, &calibrateButton,
             &makamBox, &kararBox, &voicesBox, &bendBox, &mtsMasterToggle, &keys,
             &scanButton, &loadButton, &closeButton, &enButton, &trButton })
        addAndMakeVisible (c);

    installHandlers();

    // The blacklist from a scan that crashed, read here as JUCE's list component would, but
    // bounded and in one pass; the marker then goes, as JUCE deletes it after reading. One
    // that is no small regular file (a FIFO would block the host's window) is none of ours
    // and goes unread.
    const auto crashMarker = processor.dataFolder().getChildFile ("scan-crash.txt");
    if (crashMarker.exists())
    {
        juce::String text;
        if (readOutsideText (crashMarker, (std::size_t) crashMarkerLimit, text) == TextRead::ok)
            blacklistCrashedPlugins (processor.knownPluginList, juce::StringArray::fromLines (text));
        // Has to happen before the list component is built: that gets the same path and would read
        // the marker itself, without the limit. The marker goes even when the read was refused.
        crashMarker.deleteFile();
    }

    // JUCE 7.0.5 reads a VST3's buses with message-thread checks, so the scan runs on the
    // message thread between progress updates instead of on a scanning thread.
    pluginList = std::make_unique<juce::PluginListComponent> (
        processor.formatManager, processor.knownPluginList, crashMarker, nullptr, false);
    pluginList->setNumberOfThreadsForScanning (0);
    addChildComponent (*pluginList);

    processor.addChangeListener (this);

    // These calls come last because they need the children: setSize makes JUCE call resized at
    // once, and showPluginList and refresh use pluginList without a null check.
    setSize (680, 480);
    showPluginList (false);
    refresh();
}

DremHostEditor::~DremHostEditor()
{
    // The listener goes first so that no change message can call refresh on an editor being torn
    // down. The look-and-feel is detached before it is destroyed, and the chooser goes early
    // because its callback holds this.
    processor.removeChangeListener (this);
    setLookAndFeel (nullptr);
    fileChooser.reset();
    pluginList.reset();
}

void DremHostEditor::addItems()
{
    // A ComboBox keeps id 0 for no selection, so zero-based values are stored plus one: C is 0
    // with id 1, B is 11 with id 12. For voices the id is the count itself.
    for (int pc = 0; pc < 12; ++pc)
        kararBox.addItem (displayNoteName (pc), pc + 1);

    for (int n = 1; n <= 16; ++n)
        voicesBox.addItem (juce::String (n), n);

    for (size_t k = 0; k < bendChoices.size(); ++k)
        bendBox.addItem (utf8 ("±") + juce::String ((int) bendChoices[k]), (int) k + 1);
}

void DremHostEditor::installHandlers()
{
    chooseSynthButton.onClick = [this] { showPluginList (true); };
    closeButton.onClick = [this] { showPluginList (false); };

    scanButton.onClick = [this]
    {
        for (auto* format : processor.formatManager.getFormats())
            if (format->getName() == "VST3")
                pluginList->scanFor (*format);
    };

    loadButton.onClick = [this]
    {
        // The selected row serves as an index into the known plug-ins. types is a local copy, so
        // the reference passed to loadSynth stays valid even if the list changes meanwhile.
        const int row = pluginList->getTableListBox().getSelectedRow();
        const auto types = processor.knownPluginList.getTypes();

        if (row < 0 || row >= types.size())
            return; // no row, or a file that failed to scan

        processor.loadSynth (types.getReference (row));
        showPluginList (false);
    };

    editorButton.onClick = [this] { processor.openSynthEditor(); };
    syncButton.onClick = [this] { processor.syncCopies(); };
    calibrateButton.onClick = [this] { processor.autoCalibrate(); };
    loadSclButton.onClick = [this] { chooseScl(); };

    makamBox.onChange = [this]
    {
        // The Scala entry stands for a loaded file and is no catalogue index, so choosing it
        // leaves the processor alone.
        const int id = makamBox.getSelectedId();
        if (id != scalaItemId)
            processor.setMakam (id - 1);
    };

    kararBox.onChange = [this] { processor.setTonic (kararBox.getSelectedId() - 1); };
    voicesBox.onChange = [this] { processor.setVoices (voicesBox.getSelectedId()); };

    bendBox.onChange = [this]
    {
        // A range outside the presets is shown as free text with id 0; the check keeps that from
        // indexing before the start of bendChoices.
        const int id = bendBox.getSelectedId();
        if (id >= 1 && id <= (int) bendChoices.size())
            processor.setBendRange (bendChoices[(size_t) id - 1]);
    };

    mtsMasterToggle.onClick = [this] { processor.setMtsMaster (mtsMasterToggle.getToggleState()); };

    // The language is kept in the processor, so it outlasts this editor. The handler calls refresh
    // itself instead of waiting for a change message.
    enButton.onClick = [this] { processor.turkish = false; refresh(); };
    trButton.onClick = [this] { processor.turkish = true; refresh(); };
}

//==============================================================================
void DremHostEditor::changeListenerCallback (juce::ChangeBroadcaster*) { refresh(); }

// Copies the processor's state into the controls, never the other way. Selections, toggles and box
// texts are set with dontSendNotification, otherwise a box would run its onChange handler and
// write back to the processor in the middle of a refresh. Runs at construction, on a language
// click and on each change message.
void DremHostEditor::refresh()
{
    const bool tr = processor.turkish;
    const auto n = juce::dontSendNotification;

    chooseSynthButton.setButtonText (pickText ("Choose synth", "Synth seç"));
    editorButton.setButtonText (pickText ("Editor", "Editör"));
    syncButton.setButtonText (pickText ("Sync", "Senkronize"));
    loadSclButton.setButtonText (pickText ("Load .scl", ".scl yükle"));
    calibrateButton.setButtonText (pickText ("Auto-calibrate", "Otomatik kalibre"));
    scanButton.setButtonText (pickText ("Scan VST3", "VST3 tara"));
    loadButton.setButtonText (pickText ("Load", "Yükle"));
    closeButton.setButtonText (pickText ("Close", "Kapat"));

    editorButton.setTooltip (pickText ("Opens the master copy's editor; closing it copies the sound to every copy",
                                       "Ana kopyanın editörünü açar; kapatınca ses tüm kopyalara aktarılır"));
    syncButton.setTooltip (pickText ("Copies the master copy's sound to every copy",
                                     "Ana kopyanın sesini tüm kopyalara aktarır"));
    calibrateButton.setTooltip (pickText ("Measures the synth's real pitch-bend range with a test note",
                                          "Synth'in gerçek pitch bend aralığını bir test notasıyla ölçer"));
    mtsMasterToggle.setTooltip (pickText ("For synths that read MTS-ESP: one copy, no bends",
                                          "MTS-ESP destekleyen synth'ler için: tek kopya, bend yok"));

    pluginList->setOptionsButtonText (pickText ("Options", "Seçenekler"));
    pluginList->setScanDialogText (pickText ("Scanning VST3", "VST3 taranıyor"),
                                   pickText ("Loading plug-ins, this can take a while…",
                                             "Eklentiler yükleniyor, bu biraz sürebilir…"));

    enButton.setToggleState (! tr, n);
    trButton.setToggleState (tr, n);

    // Rebuilt from nothing since labels and headings follow the language, and a Scala entry from
    // an earlier state must not linger.
    makamBox.clear (n);
    const auto& makams = builtInMakams();

    // One pass per family groups the makams under their heading. The id is the catalogue index
    // plus one, not the position in the box, so the grouping does not affect the handler. A makam
    // with another family string would not be listed.
    for (const char* family : { "tr", "ar" })
    {
        makamBox.addSectionHeading (std::strcmp (family, "tr") == 0 ? pickText ("Turkish · 53 commas", "Türk · 53 drem")
                                                                    : pickText ("Arabic · 24-EDO", "Arap · 24 eşit"));
        for (size_t i = 0; i < makams.size(); ++i)
            if (std::strcmp (makams[i].family, family) == 0)
                makamBox.addItem (makamLabel (makams[i].name, tr), (int) i + 1);
    }

    // A negative index means that a Scala file is the source. Its entry exists only in that case,
    // and scalaItemId must stay clear of the ids 1 to makams.size().
    if (processor.makamIndex < 0)
    {
        makamBox.addItem ("Scala: " + processor.sclName, scalaItemId);
        makamBox.setSelectedId (scalaItemId, n);
    }
    else
    {
        makamBox.setSelectedId (processor.makamIndex + 1, n);
    }

    kararBox.setSelectedId (processor.tonic + 1, n);

    const bool following = processor.followingMaster.load();
    makamBox.setEnabled (! following);
    kararBox.setEnabled (! following);
    loadSclButton.setEnabled (! following);

    // Comes after the selection above, which would replace this text. The processor's own makam is
    // untouched and shows again at the first refresh after following ends.
    if (following)
        makamBox.setText (pickText ("Brisqualen panel", "Brisqualen paneli"), n);

    voicesBox.setSelectedId (processor.voices, n);

    // Zero means that no preset matches. A measured 2.37 leaves it at 0 and appears as ±2.37; the
    // tolerance absorbs tiny rounding differences.
    int bendId = 0;
    for (size_t k = 0; k < bendChoices.size(); ++k)
        if (std::abs (bendChoices[k] - processor.bendRange) < 1e-6)
            bendId = (int) k + 1;

    if (bendId > 0)
        bendBox.setSelectedId (bendId, n);
    else
        bendBox.setText (utf8 ("±") + juce::String (processor.bendRange, 2), n);

    // A chosen synth may still be loading; openSynthEditor and syncCopies return early while no
    // set exists. In master mode there is one copy and no bend, so syncing, calibrating, voices
    // and range have nothing to act on.
    const bool synth = processor.synthDescription.has_value();
    editorButton.setEnabled (synth);
    syncButton.setEnabled (synth && ! processor.mtsMaster);
    calibrateButton.setEnabled (synth && ! processor.mtsMaster);
    voicesBox.setEnabled (! processor.mtsMaster);
    bendBox.setEnabled (! processor.mtsMaster);

    mtsMasterToggle.setToggleState (processor.mtsMaster, n);

    repaint();
}

//==============================================================================
void DremHostEditor::showPluginList (bool show)
{
    // Swaps two groups of controls. The language buttons are in neither, so they stay visible in
    // both views.
    for (auto* c : std::initializer_list<juce::Component*> { pluginList.get(), &scanButton, &loadButton, &closeButton })
        c->setVisible (show);

    for (auto* c : std::initializer_list<juce::Component*> {
             &chooseSynthButton, &editorButton, &syncButton, &loadSclButton, &calibrateButton,
             &makamBox, &kararBox, &voicesBox, &bendBox, &mtsMasterToggle, &keys })
        c->setVisible (! show);

    repaint();
}

void DremHostEditor::chooseScl()
{
    // Held as a member because launchAsync returns at once and the chooser must live until its
    // callback has run.
    fileChooser = std::make_unique<juce::FileChooser> (pickText ("Choose a Scala file", "Scala dosyası seç"),
                                                       juce::File(), "*.scl", true, false, nullptr);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();
                                  // A cancelled dialog gives an empty File, which fails this test,
                                  // so nothing is loaded.
                                  if (file.existsAsFile())
                                      processor.loadScl (file);
                              });
}
