/*
 * Opens the settings, builds the holder around them, and runs the stand-alone program with a
 * window, or with a bare holder when there is no display. The settings object belongs to the
 * application and the holder gets a plain pointer to it, so the holder goes first on teardown. On
 * a quit request the processor's state goes into the settings; shutdown then destroys the holder,
 * which adds the device state, and saves last.
 */
#include "app/StandaloneApp.h"

#include "app/QuitSignalWatcher.h"
#include "app/StandaloneHolder.h"
#include "app/StandaloneWindow.h"
#include "appkit/DamagedFileGuard.h"
#include "appkit/SettingsStore.h"
#include "processor/edition/Product.h"
#include "processor/edition/UpdateStore.h"
#include "resources/BoundedFile.h"
#include "resources/ProductTable.h"
#include "resources/UserFolders.h"

namespace meridian
{
juce::File standaloneSettingsFile()
{
    return userFolder (vesperProduct().keyText()).getChildFile ("standalone.settings");
}

StandaloneSettings openStandaloneSettings()
{
    const auto key = vesperProduct().keyText();
    juce::PropertiesFile::Options options;
    options.applicationName = "Vesper Amp";
    options.filenameSuffix = ".settings";
    const auto file = standaloneSettingsFile();
    (void) file.getParentDirectory().createDirectory();
    // Must come before the LoggedPropertiesFile is made: that one reads the file, and a later save
    // would replace what it could not read.
    const auto found = quillmark::appkit::setAsideIfUnreadable (file, BoundedFile::standaloneSettingsBytes);
    quillmark::appkit::logSetAside (key, file, found);
    // When a damaged file could not be moved, saving is turned off for the run so that it stays on
    // disk.
    options.doNotSave = found.mustNotBeSavedOver();
    auto settings = std::make_unique<quillmark::appkit::LoggedPropertiesFile> (file, options, key);
    (void) quillmark::appkit::removeUnreadableXmlValues (*settings);
    return { std::move (settings), found.keptAs };
}

std::vector<juce::File> settingsKeptAtStart (const juce::File& standaloneKeptAs)
{
    const auto key = vesperProduct().keyText();
    std::vector<juce::File> kept;
    if (standaloneKeptAs != juce::File())
        kept.push_back (standaloneKeptAs);
    // The processor's store when one is alive; a new one is judged now.
    if (const auto update = prefs::UpdateStore::forProduct (key); update->setAside.wasSetAside())
        kept.push_back (update->setAside.keptAs);
    // The store is asked for its kept file only after readAll, since reading is what sets a
    // damaged file aside.
    const auto& settings = quillmark::appkit::SettingsStore::forProductKey (key);
    (void) settings.readAll();
    if (const auto keptJson = settings.keptAside(); keptJson != juce::File())
        kept.push_back (keptJson);
    return kept;
}

namespace
{
class StandaloneApp : public juce::JUCEApplication
{
public:
    ~StandaloneApp() override
    {
        pluginHolder.reset();
        mainWindow.reset();
        settings.reset();
    }

    const juce::String getApplicationName() override { return "Vesper Amp"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Before anything reads the user folder: files an earlier build kept elsewhere come over.
        (void) moveEarlierUserFolder (vesperProduct().keyText());
        quitSignals = std::make_unique<QuitSignalWatcher>();

        if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (
                juce::ResizableWindow::backgroundColourId);
            // The window takes over the holder, so pluginHolder stays null in this case and
            // systemRequestedQuit reaches the holder through the window.
            mainWindow = std::make_unique<StandaloneWindow> (productTitle (vesperProduct().keyText()), background,
                                                             createPluginHolder());
            mainWindow->setVisible (true);
        }
        else
        {
            mainWindow.reset();
            pluginHolder = createPluginHolder();
        }
    }

    void shutdown() override
    {
        // Signals go back to their default first, so none asks a closing application to quit. The
        // holder's destructor stores the device setup in the settings, so the save comes after
        // both resets.
        quitSignals.reset();
        pluginHolder.reset();
        mainWindow.reset();
        if (settings != nullptr)
            (void) settings->saveIfNeededOrLog();
    }

    void systemRequestedQuit() override
    {
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();
        if (mainWindow != nullptr)
            mainWindow->getHolder().savePluginState();

        // Open dialogs are cancelled first and the quit is tried again 100 ms later, giving them
        // time to close; the state is then simply stored again. The timer looks the application up
        // afresh, as it may be gone by then.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }
        quit();
    }

private:
    std::unique_ptr<StandaloneHolder> createPluginHolder()
    {
        juce::File standaloneKeptAs;
        // Opened on the first call only; a later holder would share the same settings and report
        // no stand-alone file as kept aside.
        if (settings == nullptr)
        {
            auto opened = openStandaloneSettings();
            settings = std::move (opened.file);
            standaloneKeptAs = opened.keptAs;
        }
        auto holder = std::make_unique<StandaloneHolder> (settings.get());
        // After the processor is made: it holds the update store and reads the settings store.
        holder->settingsKeptAside = settingsKeptAtStart (standaloneKeptAs);
        return holder;
    }

    std::unique_ptr<quillmark::appkit::LoggedPropertiesFile> settings;
    std::unique_ptr<StandaloneWindow> mainWindow;
    std::unique_ptr<StandaloneHolder> pluginHolder;
    std::unique_ptr<QuitSignalWatcher> quitSignals;
};
} // namespace

juce::JUCEApplicationBase* createStandaloneApp() { return new StandaloneApp(); }
} // namespace meridian
