#pragma once

#include "face/console/Console.h"

namespace meridian
{
class AmpProcessor;
}

namespace meridian::vesper
{
/** This edition's editor: the console on the cockpit's places and look. The cockpit's own
    picture, lever, guard and sky join it on the board. Message thread. */
class VesperEditor : public face::Console
{
public:
    explicit VesperEditor (AmpProcessor& processor);
};
} // namespace meridian::vesper
