/*
 * Builds the program from its parts, takes them down again and routes the wishes to show the
 * window or to quit. initialise first settles whether this process may go on: a second ordinary
 * start hands its arguments over and ends before settings or engine exist. The parts are then
 * created so that whatever one refers to exists before it, and shutdown releases users before what
 * they use. Quitting from the tray, by a second start or after a finished self-test runs through
 * systemRequestedQuit.
 */
#include "DremApp.h"

#include "CommandLine.h"
#include "NativeView.h"
#include "LaunchOptions.h"
#include "LoopMidi.h"
#include "SelfTest.h"
#include "Settings.h"

#include <cstdio>

DremApp::~DremApp()
{
    // Tray, window and engine are already empty after shutdown; these resets matter when it did
    // not run.
    tray.reset();
    mainWindow.reset();
    engine.reset();
    settings.reset();
}

bool DremApp::moreThanOneInstanceAllowed()
{
    if (allowsSecondInstance (platform::processArguments()))
        return true;
    // Also true where JUCE hands nothing to a running instance: JUCE then lets this process start,
    // and initialise does the check through the channel.
    return ! platform::InstanceChannel::handledByJuce();
}

void DremApp::initialise (const juce::String&)
{
    // The arguments as the system passed them, not JUCE's text joined from them: a file name
    // holding blanks or quotes stays one argument.
    const auto arguments = platform::processArguments();
    if (! allowsSecondInstance (arguments) && ! platform::InstanceChannel::handledByJuce())
    {
        instanceChannel = std::make_unique<platform::InstanceChannel> (getApplicationName(), asksRunningInstanceToQuit);
        const auto claim = instanceChannel->claim (arguments);
        if (claim != platform::InstanceChannel::Claim::first)
        {
            // Never dropped in silence: a start whose line did not reach the instance says so.
            if (claim != platform::InstanceChannel::Claim::handedOver)
            {
                std::fputs (claim == platform::InstanceChannel::Claim::tooLong
                                ? "Brisqualen: the command line is too long to hand to the running instance\n"
                                : "Brisqualen: the running instance did not answer; nothing was handed to it\n",
                            stderr);
                // A start whose arguments were handed over ends with the default return value 0, a
                // failed one with 1, so a calling script can tell them apart.
                setApplicationReturnValue (1);
            }
            instanceChannel.reset();
            // shutdown still runs after this, with no engine ever created, which is one reason it
            // tests the engine for null.
            quit();
            return;
        }
    }

    const auto options = parseLaunchOptions (arguments);
    if (options.quit)
    {
        quit();
        return;
    }
    // Set before the settings and the log are opened: from here on a value above 0 marks a
    // self-test run.
    selfTestSeconds = options.selfTestSeconds;

    settings = openSettings (selfTestSeconds > 0);

    if (selfTestSeconds > 0)
        beginSelfTestLog (selfTestLogFile());
    else
        ensureLoopMidiRunning();

    ports = std::make_unique<JuceMidiPorts>();
    mtsEsp = std::make_unique<MtsEsp>();
    engine = std::make_unique<Engine> (*settings, *ports, *mtsEsp);
    settings->setNoticeHandler ([this] (SettingsFile::Notice notice, const juce::String& detail)
    {
        // In shutdown the settings are closed after the engine is gone; a notice given then has no
        // engine to carry it to the view.
        if (engine == nullptr)
            return;
        if (notice == SettingsFile::Notice::movedAside)
            engine->reportSettings (protocol::SettingsProblem::movedAside, detail);
        else
            engine->reportSettings (protocol::SettingsProblem::cannotSave, {});
    });

    mainWindow = std::make_unique<MainWindow> (new NativeView (*engine));

    tray = std::make_unique<Tray> ([this] { showMainWindow(); }, [this] { requestQuit(); }, settings.get());
    // Hide only while the icon is really docked; a host that goes takes the icon with it.
    mainWindow->trayAvailable = [this] { return tray != nullptr && tray->isDocked(); };
    tray->onDockedChanged = [this] (bool docked)
    {
        if (! docked)
            keepWindowReachable();
    };

    // The channel is null in a self-test run and where JUCE keeps the single instance itself.
    // Listening starts only now, so a start handed over finds a window to show.
    if (instanceChannel != nullptr)
        instanceChannel->startListening ([this] (const juce::StringArray& args) { handleSecondStart (args); });

    if (selfTestSeconds > 0)
        startSelftest();
}

void DremApp::shutdown()
{
    // Comes first because timerCallback uses the engine without testing it.
    stopTimer();
    tray.reset();
    mainWindow.reset();   // the view may still send the engine a note-off here

    if (engine != nullptr)
    {
        engine->shutdown();
        engine.reset();
    }
    closeSettings (settings, selfTestSeconds > 0);

    if (selfTestSeconds > 0)
        selfTestLog ("shutdown complete (port closed, MTS master deregistered)");

    // Both follow the engine, which holds references to them.
    mtsEsp.reset();
    ports.reset();
    // Goes last, so that a start waiting for this one to end finds the settings and ports already
    // released.
    instanceChannel.reset();
}

void DremApp::anotherInstanceStarted (const juce::String& commandLine)
{
    handleSecondStart (splitCommandLine (commandLine));
}

void DremApp::handleSecondStart (const juce::StringArray& arguments)
{
    if (asksRunningInstanceToQuit (arguments))
        systemRequestedQuit();
    else
        showMainWindow();
}

void DremApp::systemRequestedQuit()
{
    // From here a later start waits for this one to end and becomes the instance itself.
    if (instanceChannel != nullptr)
        instanceChannel->stopAccepting();
    quit();
}

void DremApp::showMainWindow()
{
    if (mainWindow == nullptr)
        return;
    mainWindow->setVisible (true);
    mainWindow->setMinimised (false);
    mainWindow->toFront (true);
    if (engine != nullptr)
        engine->pushStatus();
}

void DremApp::keepWindowReachable()
{
    // A visible window is left as it is, even a minimised one; only a window hidden by its close
    // button is brought back.
    if (mainWindow == nullptr || mainWindow->isVisible())
        return;
    mainWindow->setVisible (true);
    mainWindow->setMinimised (true);
}

void DremApp::requestQuit()
{
    systemRequestedQuit();
}

//==============================================================================
void DremApp::startSelftest()
{
    startSelfTestRun (*engine, *mtsEsp);
    selfTestStartMs = juce::Time::getMillisecondCounter();
    startTimer (100);
}

void DremApp::timerCallback()
{
    // Unsigned 32-bit subtraction stays right when the counter wraps: a start at 4294967000 and a
    // reading of 204 give 500 ms.
    const auto elapsed = juce::Time::getMillisecondCounter() - selfTestStartMs;
    const bool finished = selfTestTick (*engine, selfTestSeconds, elapsed, lastTestNoteSlot, [this]
    {
        juce::Timer::callAfterDelay (400, [this] { releaseTestNote(); });
    });
    if (finished)
    {
        // Without this, a further tick before the program ends would log the result line again.
        stopTimer();
        systemRequestedQuit();
    }
}

void DremApp::releaseTestNote()
{
    // This runs 400 ms after the note-on, and a quit in between may have removed the engine.
    if (engine != nullptr)
        engine->noteOff (64);
}
