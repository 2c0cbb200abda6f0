#pragma once

#include "face/cabinets/CabinetSection.h"
#include "face/console/ChannelSection.h"
#include "face/console/ConsoleAfter.h"
#include "face/console/ConsoleHost.h"
#include "face/console/ConsolePulse.h"
#include "face/console/EffectsSection.h"
#include "face/console/HistorySection.h"
#include "face/console/LevelsSection.h"
#include "face/console/MenuChoice.h"
#include "face/console/StatusSection.h"
#include "face/console/WebExport.h"

namespace meridian::face
{
class Console;

/** What the console owns besides its named members: its host, its sections in the order they
    are made, the web export, its menus' look, its timers and the full-screen state. */
class ConsoleSections
{
public:
    explicit ConsoleSections (Console& console);

    ConsoleHost host;
    SectionContext context;
    EffectsSection effects;
    ChannelSection channel;
    HistorySection history;
    LevelsSection levels;
    StatusSection status;
    CabinetSection cabinets;
    WebExport webExport;

    ConsolePulse pulse;
    ConsoleAfter focusRequest; // keyboard focus 300 ms after opening, dropped with the console

    bool fullScreen = false;
    juce::Component::SafePointer<juce::DocumentWindow> fullScreenWindow;
    juce::Point<int> windowPosition;
    int titleBarHeight = 0;
};
} // namespace meridian::face
