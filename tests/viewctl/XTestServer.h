#pragma once

// What the real-window tests need from X: a server of their own and Xlib's error handlers.
//
//     ASSERT_TRUE (startXTestServer ("1024x640x24")) << "no X server";
//     ignoreXErrors();

/** Starts a private Xvfb of that screen size and points DISPLAY at it, unless DISPLAY is
    already set. Once per process; the server ends with the process, also when it dies. */
bool startXTestServer (const char* screen);

/** Without a window manager some atoms JUCE asks for do not exist, and Xlib's default error
    handler would end the process. JUCE installs its own handler only in a standalone app. */
void ignoreXErrors();

/** Moves the X input focus away and onto window, so that its FocusIn event surely arrives:
    JUCE counts the application as active only after one. */
void focusXWindow (unsigned long window);

/** Runs the message loop for ms milliseconds. */
void pumpFor (double ms);
