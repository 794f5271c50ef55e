// Scan VST3 on a real display (each case under an Xvfb of its own): the project's test synth as a
// real bundle in ~/.vst3, found, listed and loaded; a crash marker naming it keeps it out; the
// plug-in's own bundle beside it is skipped.
#include "EditorFixture.h"
#include "XTestServer.h"

#include <ProductInfo.h>

using namespace edtest;

namespace
{
struct XErrors : ::testing::Environment
{
    void SetUp() override { ignoreXErrors(); }
};

const auto* const xErrors = ::testing::AddGlobalTestEnvironment (new XErrors());
const auto* const env = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());

/** The test synth's bundle, copied into the scanned ~/.vst3 folder. */
juce::File installTestSynth()
{
    const auto built = juce::File (BRISQUALEN_TEST_SYNTH_SO).getParentDirectory().getParentDirectory().getParentDirectory();
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3");
    const auto bundle = folder.getChildFile (built.getFileName());
    if (! bundle.isDirectory())
    {
        folder.createDirectory();
        EXPECT_TRUE (built.copyDirectoryTo (bundle));
    }
    return bundle;
}

/** The real Brisqualen Host bundle, copied into ~/.vst3 where users install it. */
juce::File installThisPlugIn()
{
    const auto built = juce::File (BRISQUALEN_HOST_SO).getParentDirectory().getParentDirectory().getParentDirectory();
    const auto bundle = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3")
                            .getChildFile (built.getFileName());
    if (! bundle.isDirectory())
    {
        bundle.getParentDirectory().createDirectory();
        EXPECT_TRUE (built.copyDirectoryTo (bundle));
    }
    return bundle;
}

/** The title of the alert window JUCE shows at the end of a scan, if one is open. */
juce::String scanReport()
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (alert->isVisible())
                return alert->getName();
    return {};
}

/** Presses Scan VST3, accepts the folder question and waits for the scan to end. */
bool scan (DremHostEditor& e)
{
    click (e.scanButton);
    if (! pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 5000))
        return false;
    juce::Component::getCurrentlyModalComponent()->exitModalState (1); // "Scan"
    return pumpUntil ([&] { return ! e.pluginList->isScanning(); }, 60000);
}

struct Fresh
{
    Fresh()
    {
        DremHostProcessor::dataFolder().getChildFile ("plugins.xml").deleteFile();
        DremHostProcessor::dataFolder().getChildFile ("scan-crash.txt").deleteFile();
    }
};

TEST (EditorScan, ListsTheRealTestSynthBundleAndLoadsIt)
{
    const Fresh fresh;
    const auto bundle = installTestSynth();
    auto p = makeProcessor();
    DremHostEditor e (*p);
    click (e.chooseSynthButton);

    ASSERT_TRUE (scan (e));
    const auto types = p->knownPluginList.getTypes();
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0].name, "Brisqualen Test Synth");
    EXPECT_EQ (types[0].pluginFormatName, "VST3");
    EXPECT_TRUE (types[0].isInstrument);
    EXPECT_EQ (juce::File (types[0].fileOrIdentifier), bundle);
    EXPECT_EQ (e.pluginList->getTableListBox().getNumRows(), 1);

    settle();
    const auto saved = DremHostProcessor::dataFolder().getChildFile ("plugins.xml");
    EXPECT_TRUE (saved.loadFileAsString().contains ("Brisqualen Test Synth"));

    e.pluginList->getTableListBox().selectRow (0);
    click (e.loadButton);
    EXPECT_FALSE (e.pluginList->isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return numCopies (*p) == 8; }, 20000)) << p->status;
    EXPECT_EQ (p->synthDescription->name, "Brisqualen Test Synth");

    // A new editor, as after the host reopens it, still knows the scan from plugins.xml.
    auto again = makeProcessor();
    EXPECT_EQ (again->knownPluginList.getNumTypes(), 1);
}

TEST (EditorScan, ThePlugInsOwnBundleInTheScannedFolderIsNeitherListedNorAFailure)
{
    const Fresh fresh;
    installTestSynth();
    const auto own = installThisPlugIn();
    ASSERT_EQ (own.getFileName(), juce::String (hostProductName) + ".vst3");
    auto p = makeProcessor();
    DremHostEditor e (*p);
    click (e.chooseSynthButton);

    ASSERT_TRUE (scan (e));
    pumpFor (300); // JUCE opens its report asynchronously
    // JUCE reports any file it opened without finding a class as one that failed to load.
    EXPECT_EQ (scanReport(), "") << "a scan report is open";

    const auto types = p->knownPluginList.getTypes();
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0].name, "Brisqualen Test Synth");
    EXPECT_TRUE (p->knownPluginList.getBlacklistedFiles().isEmpty());
    e.pluginList->getTableListBox().updateContent();
    EXPECT_EQ (e.pluginList->getTableListBox().getNumRows(), 1);

    // Dropped on the list, neither the bundle nor a file in it is a VST3 to open.
    for (auto* f : p->formatManager.getFormats())
        if (f->getName() == "VST3")
        {
            EXPECT_FALSE (f->fileMightContainThisPluginType (own.getFullPathName()));
            for (const auto& inner : own.findChildFiles (juce::File::findFilesAndDirectories, true))
                EXPECT_FALSE (f->fileMightContainThisPluginType (inner.getFullPathName())) << inner.getFullPathName();
            EXPECT_TRUE (f->fileMightContainThisPluginType (installTestSynth().getFullPathName()));
        }
}

TEST (EditorScan, ACrashMarkerKeepsThePlugInThatCrashedOutOfTheList)
{
    const Fresh fresh;
    const auto bundle = installTestSynth();
    // What a scan that died inside this bundle leaves behind.
    ASSERT_TRUE (DremHostProcessor::dataFolder().getChildFile ("scan-crash.txt").replaceWithText (bundle.getFullPathName()));

    auto p = makeProcessor();
    DremHostEditor e (*p);
    click (e.chooseSynthButton);
    ASSERT_TRUE (scan (e));

    EXPECT_EQ (p->knownPluginList.getNumTypes(), 0);
    EXPECT_TRUE (p->knownPluginList.getBlacklistedFiles().contains (bundle.getFullPathName()));

    // Its row is a failed file: Load leaves everything as it was.
    auto& table = e.pluginList->getTableListBox();
    table.updateContent();
    ASSERT_EQ (table.getNumRows(), 1);
    table.selectRow (0);
    click (e.loadButton);
    EXPECT_TRUE (e.pluginList->isVisible());
    EXPECT_FALSE (p->synthDescription.has_value());

    // Scanning ignores the processor's other formats: only VST3 is scanned.
    for (auto* f : p->formatManager.getFormats())
        EXPECT_TRUE (f->getName() == "VST3" || f->getName() == TestInstrument::formatName);
}
}
