// The program's entry point: JUCE's application main with DremApp as the application.

#include "DremApp.h"

START_JUCE_APPLICATION (DremApp)
