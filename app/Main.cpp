/*
 * Installs the application factory first, because the framework's main uses it to create the
 * application.
 */
#include "app/StandaloneApp.h"

int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &meridian::createStandaloneApp;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
