/*
 * Ties the view to the engine with one callback each way and opens it at 820 by 520.
 */
#include "NativeView.h"

#include "Engine.h"

NativeView::NativeView (Engine& engineToUse)
    : DremView ([&engineToUse] (const juce::var& message) { engineToUse.handleUi (message); }),
      engine (engineToUse)
{
    engine.uiCallback = [this] (const juce::var& message) { handleEngineMessage (message); };
    setSize (820, 520);
}

NativeView::~NativeView()
{
    engine.uiCallback = nullptr;
}
