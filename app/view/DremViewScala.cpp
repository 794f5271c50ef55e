// DremView: Scala files in and out, by dialog and by drag and drop.

#include "DremView.h"

#include "SclIo.h"
#include "platform/KnownFolders.h"

// Both error exits come before the first change to the tuning, so a rejected file costs only a
// toast. After that the tuning is set before the list and the scroll position, which depend on the
// new source.
void DremView::loadScl (const juce::File& file)
{
    const auto load = readSclFile (file);
    const auto fileName = file.getFileName();

    if (load.status == SclFileRead::Status::tooLarge)
    {
        setStatus (uiText ("sclBig", fileName), true);
        return;
    }

    if (load.status != SclFileRead::Status::ok)
    {
        setStatus (uiText ("sclBad", fileName), true);
        return;
    }

    const auto count = (int) load.scale.degrees.size();
    tuning.selectScala (sclLoadName (load, file), load.scale.degrees);
    refreshEditControls();
    markDirty (true);
    repaint();

    // selectTab rebuilds the list itself when it shows My presets.
    if (anim.currentTab != 2)
        selectTab (2);
    else
        rebuildMyPresets();

    keepSelectedCardVisible();
    // The two escaped bytes are the UTF-8 form of a middle dot. It separates the file name from
    // the second text, which receives the number of degrees, such as 12.
    setStatus (uiText ("sclLoaded", fileName) + " \xc2\xb7 " + uiText ("sclRoot", juce::String (count)), false);
}

void DremView::chooseScl()
{
    // launchAsync returns at once, so the chooser is kept in a member to outlive this method.
    // Opening another dialog replaces it.
    fileChooser = std::make_unique<juce::FileChooser> (uiText ("chooseScl"), juce::File(), "*.scl", true, false, nullptr);

    juce::Component::SafePointer<DremView> self (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled dialog gives an empty File, which does not exist
                                  // as a file, so cancelling changes nothing.
                                  const auto file = chooser.getResult();

                                  if (self != nullptr && file.existsAsFile())
                                      self->loadScl (file);
                              });
}

void DremView::chooseExport()
{
    // A folder that exists, so that saving there can work: documents, else home.
    const juce::File folder (juce::String::fromUTF8 (platform::existingDocumentsFolder().c_str()));
    // With no folder found, the File stays empty and the dialog opens without a suggested name.
    const auto suggested = folder == juce::File() ? juce::File()
                                                  : folder.getChildFile (sclSuggestedFileName (currentTuningName()));
    fileChooser = std::make_unique<juce::FileChooser> (uiText ("exportTitle"), suggested, "*.scl", true, false, nullptr);

    juce::Component::SafePointer<DremView> self (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  // Unlike in chooseScl the file need not exist yet, so only the
                                  // empty result of a cancelled dialog is filtered out.
                                  if (self != nullptr && chooser.getResult() != juce::File())
                                      self->exportChosen (chooser.getResult());
                              });
}

// Leads to writeExport either directly or, when the final name still needs a question, from the
// answer to a second dialog.
void DremView::exportChosen (const juce::File& chosen)
{
    const auto target = sclExportTarget (chosen);

    // The dialog warned about the name as typed; the added ending may name a file it never saw.
    if (! sclExportNeedsOverwriteCheck (chosen, target))
    {
        writeExport (target);
        return;
    }

    // The answer is told by the button's place, so "replace" must stay the first button added.
    auto options = juce::MessageBoxOptions()
                     .withIconType (juce::MessageBoxIconType::QuestionIcon)
                     .withTitle (uiText ("exportTitle"))
                     .withMessage (uiText ("exportReplace", target.getFileName()))
                     .withButton (uiText ("replace"))
                     .withButton (uiText ("cancel"))
                     .withAssociatedComponent (this);

    // The answer comes after this method has returned: self turns null if the view is gone by
    // then, and target is captured by value.
    juce::Component::SafePointer<DremView> self (this);
    juce::AlertWindow::showAsync (options, [self, target] (int result)
    {
        // Any result other than 1 leaves the existing file as it is.
        if (self != nullptr && result == 1)
            self->writeExport (target);
    });
}

// Turns the result of exportScl, which shows no toast itself, into one for the user.
void DremView::writeExport (const juce::File& file)
{
    if (exportScl (file))
        setStatus (uiText ("exported", file.getFileName()), false);
    else
        setStatus (uiText ("exportFail"), true);
}

// The tuning is read at the moment of writing, not when the dialog was opened, so the file holds
// the offsets and tonic in force now.
bool DremView::exportScl (const juce::File& file)
{
    const auto text = sclExportText (file.getFileName(), tuning.effectiveKarar(), currentTwelveCents(), currentTuningName());
    return writeSclFile (file, text);
}

//==============================================================================
bool DremView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // JUCE calls the enter, exit and drop methods below only for a drag accepted here.
    return isSclFileDrag (files);
}

void DremView::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void DremView::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void DremView::filesDropped (const juce::StringArray& files, int, int)
{
    // A drop ends the drag without a fileDragExit, so the flag is cleared here too. Otherwise the
    // drop overlay would stay on screen.
    dragOver = false;

    // Only the first of several dropped files is loaded, since the view holds one source at a
    // time.
    if (! files.isEmpty())
        loadScl (juce::File (files[0]));

    repaint();
}
