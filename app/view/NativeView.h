#pragma once

// The main view bound to the program's engine.
//
//     auto view = std::make_unique<NativeView> (engine);   // bound both ways
//     mainWindow.setContentOwned (view.release(), true);
//
// The one piece of the view that knows the Engine (its own target, brisqualen_native_view).
//
// @see DremView, Engine

#include "DremView.h"

class Engine;

//==============================================================================
/**
    The DremView that the main window shows, bound to one Engine in both directions: the
    view's sends go to Engine::handleUi, the engine's uiCallback comes to
    handleEngineMessage. The destructor clears uiCallback first, so no engine message
    reaches a dying view. Message thread only.
*/
class NativeView : public DremView
{
public:
    explicit NativeView (Engine& engineToUse);
    ~NativeView() override;

private:
    Engine& engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeView)
};
