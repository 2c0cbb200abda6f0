#pragma once

#include "face/console/ConsolePlaces.h"

namespace meridian
{
class AmpProcessor;
namespace channels
{
class Engine;
}
} // namespace meridian

namespace meridian::face
{
class ConsoleBindings;
class SectionHost;

/** What the console builds each of its sections on; every reference outlives the sections. */
struct SectionContext
{
    AmpProcessor& processor;
    channels::Engine* engine; // null in an edition without channels
    const ConsolePlaces& places;
    const ConsoleLook& look;
    ConsoleBindings& bindings;
    SectionHost& host;
};
} // namespace meridian::face
