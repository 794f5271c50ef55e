/*
 * Shows the engine's state as lines of text. The constructor hooks the view into the engine's
 * uiCallback and queues a "ready" message in return. Each message of a known type then rewrites
 * one stored string and requests a repaint, and painting reads only those strings.
 */
#include "PlaceholderView.h"

namespace
{
juce::var message (const char* type)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("type", type);
    return juce::var (o);
}
} // namespace

PlaceholderView::PlaceholderView (Engine& e) : engine (e)
{
    setSize (1000, 640);
    // The lambda holds a plain pointer to this view, which is why the destructor must clear the
    // callback.
    engine.uiCallback = [this] (const juce::var& m) { handleEngineMessage (m); };

    // Posted rather than called, so the engine hears "ready" only after construction has finished.
    // The SafePointer becomes null if the view is deleted before the message is delivered.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PlaceholderView> (this)]
    {
        if (safe != nullptr)
            safe->engine.handleUi (message ("ready"));
    });
}

PlaceholderView::~PlaceholderView()
{
    engine.uiCallback = nullptr;
}

void PlaceholderView::handleEngineMessage (const juce::var& m)
{
    const auto type = m.getProperty ("type", {}).toString();
    if (type == "port")
        portText = "port: " + m.getProperty ("status", {}).toString() + " (" + m.getProperty ("name", {}).toString()
                   + ", " + m.getProperty ("active", {}).toString() + ")";
    else if (type == "mts")
        mtsText = "mts: " + m.getProperty ("status", {}).toString() + ", clients "
                  + m.getProperty ("clients", 0).toString();
    else if (type == "devices")
        inputText = "inputs: " + juce::String (m.getProperty ("inputs", {}).size());
    else if (type == "note")
        noteText = "note " + m.getProperty ("key", 0).toString()
                   + ((bool) m.getProperty ("on", false) ? " on" : " off");
    else
        return;
    repaint();
}

void PlaceholderView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0c0e));
    auto area = getLocalBounds().reduced (32);

    g.setColour (juce::Colour (0xffe8e6e1));
    g.setFont (juce::Font (28.0f, juce::Font::bold));
    g.drawText ("Brisqualen", area.removeFromTop (44), juce::Justification::centredLeft);

    g.setColour (juce::Colour (0xff9a968e));
    g.setFont (juce::Font (16.0f));
    // Each removeFromTop cuts a strip off the area, which stacks the lines downwards.
    for (const auto& line : { portText, mtsText, inputText, noteText })
        g.drawText (line, area.removeFromTop (26), juce::Justification::centredLeft);
}
