#include "app/StandaloneApp.h"

#include "app/QuitSignalWatcher.h"
#include "appkit/DamagedFileGuard.h"
#include "app/StandaloneHolder.h"
#include "app/StandaloneWindow.h"
#include "processor/edition/Product.h"
#include "resources/BoundedFile.h"
#include "resources/ProductTable.h"
#include "resources/UserFolders.h"

namespace meridian
{
juce::File standaloneSettingsFile()
{
    return userFolder (vesperProduct().keyText()).getChildFile ("standalone.settings");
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
        quitSignals.reset();
        pluginHolder.reset();
        mainWindow.reset();
        if (settings != nullptr)
            (void) settings->saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();
        if (mainWindow != nullptr)
            mainWindow->getHolder().savePluginState();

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
        if (settings == nullptr)
        {
            juce::PropertiesFile::Options options;
            options.applicationName = "Vesper Amp";
            options.filenameSuffix = ".settings";
            const auto file = standaloneSettingsFile();
            (void) file.getParentDirectory().createDirectory();
            (void) quillmark::appkit::setAsideIfUnreadable (file, BoundedFile::standaloneSettingsBytes);
            settings = std::make_unique<juce::PropertiesFile> (file, options);
            (void) quillmark::appkit::removeUnreadableXmlValues (*settings);
        }
        return std::make_unique<StandaloneHolder> (settings.get());
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandaloneWindow> mainWindow;
    std::unique_ptr<StandaloneHolder> pluginHolder;
    std::unique_ptr<QuitSignalWatcher> quitSignals;
};
} // namespace

juce::JUCEApplicationBase* createStandaloneApp() { return new StandaloneApp(); }
} // namespace meridian
