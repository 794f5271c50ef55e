/*
 * Sizes the window around its view and decides at each close whether to hide or to minimise.
 */
#include "MainWindow.h"

#include "ProductInfo.h"
#include "TrayHost.h"
#include "WindowLimits.h"

MainWindow::MainWindow (juce::Component* content)
    : juce::DocumentWindow (productName, juce::Colour (0xff0b0c0e),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      trayAvailable (platform::isSystemTrayAvailable)
{
    setUsingNativeTitleBar (true);
    // Resizes the window to fit the content, so centreWithSize below works with the final size.
    setContentOwned (content, true);
    setResizable (true, false);
    // The limits hold for the view, whatever frame the window manager adds.
    limits = std::make_unique<platform::ContentSizeLimits> (*this, minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    // An empty function counts as a tray being available.
    if (trayAvailable == nullptr || trayAvailable())
        setVisible (false);
    else
        setMinimised (true);
}

// Defined here because the header only forward-declares the type that limits deletes.
MainWindow::~MainWindow() = default;
