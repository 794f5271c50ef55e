// Creating, adopting and synchronising the copies of the chosen synth, and its window.
#include "DremHostProcessor.h"
#include "OnMessageThread.h"
#include "SynthWindow.h"

#include <utility>

namespace
{
// These literals hold characters outside ASCII (…, ü, ·), which juce::String's plain char
// constructor does not accept, so they are decoded as UTF-8 explicitly.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
}

//==============================================================================
SynthWindow::SynthWindow (const juce::String& title, juce::Component* editor, std::function<void()> closeCallback)
    : juce::DocumentWindow (title, juce::Colour (0xff121110), juce::DocumentWindow::closeButton, true),
      onClose (std::move (closeCallback))
{
    setUsingNativeTitleBar (true);
    // The window owns the editor from here on and takes its size, which is why centreWithSize
    // below can use the window's own width and height.
    setContentOwned (editor, true);

    auto* ed = dynamic_cast<juce::AudioProcessorEditor*> (editor);
    setResizable (ed != nullptr && ed->isResizable(), false);
    setAlwaysOnTop (true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

SynthWindow::~SynthWindow()
{
    // The copy must forget its editor before the editor goes, as JUCE's hosts do.
    if (auto* ed = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
        ed->processor.editorBeingDeleted (ed);

    // Deletes the editor, which setContentOwned gave to this window.
    clearContentComponent();
}

void SynthWindow::closeButtonPressed()
{
    // Deleted later, never from inside its own button handling.
    if (onClose)
        juce::MessageManager::callAsync (onClose);
}

//==============================================================================
juce::String DremHostProcessor::synthName() const
{
    return synthDescription.has_value() ? synthDescription->name : juce::String ("synth");
}

void DremHostProcessor::rebuild (const juce::MemoryBlock& state)
{
    if (! synthDescription.has_value())
        return;

    const int gen = ++generation;
    const int n = mtsMaster ? 1 : voices;
    requestedGeneration = gen;
    requestedState = state;

    // A refusal still on show would vanish under the loading text; a newer rebuild keeps
    // one that an older rebuild has not shown yet.
    if (refusal.has_value() && (status == refusal->english || status == refusal->turkish))
        refusalToRepeat = refusal;
    refusal.reset();

    setStatus (utf8 ("Loading… ") + synthName(), utf8 ("Yükleniyor… ") + synthName());

    auto batch = std::make_shared<Batch>();
    auto sharedState = std::make_shared<juce::MemoryBlock> (state);
    const auto description = *synthDescription;

    auto created = [this, flag = alive, gen, n, batch, sharedState] (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error)
    {
        if (! *flag)
            return; // the processor is gone; the instance dies here

        onCopyCreated (std::move (instance), error, gen, n, batch, sharedState);
    };

    // A library that is no regular file never reaches the loader: it fails as a load does.
    if (! loaderMayOpen (description))
    {
        juce::MessageManager::callAsync ([created] { created (nullptr, unloadablePluginText); });
        return;
    }

    for (int i = 0; i < n; ++i)
        formatManager.createPluginInstanceAsync (description, engine.getSampleRate(), engine.getBlockSize(), created);
}

void DremHostProcessor::onCopyCreated (std::unique_ptr<juce::AudioPluginInstance> instance, const juce::String& error,
                                       int gen, int n, const std::shared_ptr<Batch>& batch,
                                       const std::shared_ptr<juce::MemoryBlock>& state)
{
    if (gen != generation)
        return;

    if (instance == nullptr)
    {
        ++generation; // the rest of this batch is discarded as it arrives

        // The set that plays is what a save names: its synth, with copy 0's sound. Without
        // one, the requested synth and sound stay chosen, so a later save loses nothing.
        if (installedDescription.has_value())
        {
            synthDescription = installedDescription;
            requestedGeneration = installedGeneration;
            requestedState.reset();
        }

        setClosingStatus ("Could not load: " + error, utf8 ("Yüklenemedi: ") + error);
        return;
    }

    batch->push_back (std::move (instance));

    if ((int) batch->size() == n)
    {
        auto instances = std::move (*batch);
        batch->clear();
        adoptCopies (std::move (instances), *state, gen);
    }
}

void DremHostProcessor::adoptCopies (Batch instances, const juce::MemoryBlock& state, int gen)
{
    synthWindow.reset(); // its editor belongs to the copy 0 about to be retired

    for (auto& c : instances)
    {
        c->disableNonMainBuses();
        auto layout = c->getBusesLayout();

        if (! layout.outputBuses.isEmpty())
        {
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            c->setBusesLayout (layout);
        }

        // What a hosted synth throws stays here, off the message loop.
        if (! state.isEmpty())
            runGuarded ([&] { c->setStateInformation (state.getData(), (int) state.getSize()); });
    }

    const int n = (int) instances.size();
    engine.installCopies (std::move (instances));
    installedGeneration = gen;
    installedDescription = synthDescription;

    if (auto* s = engine.newestSet())
        setLatencySamples (s->maxLatency);

    const auto count = juce::String (n);

    if (mtsMaster)
        setClosingStatus (synthName() + utf8 ("  ·  ") + count + utf8 (" copy · MTS-ESP"),
                          synthName() + utf8 ("  ·  ") + count + utf8 (" kopya · MTS-ESP"));
    else
        setClosingStatus (synthName() + utf8 ("  ·  ") + count + " copies",
                          synthName() + utf8 ("  ·  ") + count + " kopya");
}

void DremHostProcessor::setClosingStatus (const juce::String& english, const juce::String& turkishText)
{
    const auto repeated = std::exchange (refusalToRepeat, std::nullopt);

    if (! repeated.has_value())
    {
        setStatus (english, turkishText);
        return;
    }

    const auto separator = utf8 ("  ·  ");
    setStatus (english + separator + repeated->english, turkishText + separator + repeated->turkish);
}

juce::MemoryBlock DremHostProcessor::masterCopyState()
{
    juce::MemoryBlock block;
    const juce::ScopedLock sl (engine.lock);

    if (auto* s = engine.newestSet())
        runGuarded ([&] { s->copies.front()->getStateInformation (block); });

    return block;
}

void DremHostProcessor::syncCopies()
{
    auto* s = engine.newestSet();

    if (s == nullptr)
        return;

    if (s->copies.size() >= 2)
    {
        juce::MemoryBlock block;
        runGuarded ([&]
        {
            s->copies.front()->getStateInformation (block);

            for (size_t i = 1; i < s->copies.size(); ++i)
                s->copies[i]->setStateInformation (block.getData(), (int) block.getSize());
        });
    }

    setStatus ("Sound copied to every copy", utf8 ("Ses tüm kopyalara aktarıldı"));
}

void DremHostProcessor::openSynthEditor()
{
    // Only one window at a time: a second call raises the one already open.
    if (synthWindow != nullptr)
    {
        synthWindow->toFront (true);
        return;
    }

    auto* s = engine.newestSet();

    if (s == nullptr)
        return;

    auto& copy0 = *s->copies.front();

    if (! copy0.hasEditor())
    {
        setStatus ("This synth has no editor", utf8 ("Bu synth'in editörü yok"));
        return;
    }

    // The editor is handed to SynthWindow below, which deletes it when the window goes.
    auto* editor = copy0.createEditorIfNeeded();

    if (editor == nullptr)
        return;

    const auto title = synthName() + (turkish ? utf8 (" (ana kopya)") : juce::String (" (master copy)"));

    // closeButtonPressed posts this callback to run later, by which time the processor may be
    // gone, hence the flag.
    synthWindow = std::make_unique<SynthWindow> (title, editor, [this, flag = alive]
    {
        if (*flag)
            closeSynthEditor (true);
    });
}

// With sync set, the edits made in copy 0's editor reach the other copies. adoptCopies resets the
// window directly instead, since the set it belongs to is about to be replaced.
void DremHostProcessor::closeSynthEditor (bool sync)
{
    // A second close request already queued finds no window and must not sync again.
    if (synthWindow == nullptr)
        return;

    synthWindow.reset();

    if (sync)
        syncCopies();
}
