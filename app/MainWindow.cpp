/*
 * Builds the window around its content and chooses between hiding and minimising at each press of
 * the close button.
 */
#include "MainWindow.h"

#include "ProductInfo.h"
#include "TrayHost.h"

MainWindow::MainWindow (juce::Component* content)
    : juce::DocumentWindow (productName, juce::Colour (0xff0b0c0e),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      trayAvailable (platform::isSystemTrayAvailable)
{
    setUsingNativeTitleBar (true);
    // Passing true sizes the window to the content, and centreWithSize below relies on that size.
    setContentOwned (content, true);
    setResizable (true, false);
    setResizeLimits (760, 500, 1600, 1100);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    if (trayAvailable == nullptr || trayAvailable())
        setVisible (false);
    else
        setMinimised (true);
}
