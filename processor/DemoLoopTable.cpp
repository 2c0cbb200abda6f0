/*
 * Builds the guitar and the bass loop lists as function-local statics and hands one out by
 * reference; the first call constructs both, whichever is asked for.
 */
#include "processor/DemoLoopTable.h"

namespace meridian
{
const DemoLoopTable& demoLoops (bool bass)
{
    // Title n names file n, so an entry is added, removed or moved in both lists together.
    static const DemoLoopTable guitar {
        { "Eleven Light Years 1", "Eleven Light Years 2", "Eleven Light Years 3", "Eleven Light Years 4",
          "Deep Space Is My Home 1", "Deep Space Is My Home 2", "Rook's Hard Day", "I Am Projection", "Fifth Dimension" },
        { "eleven-light-years-1.wav", "eleven-light-years-2.wav", "eleven-light-years-3.wav", "eleven-light-years-4.wav",
          "deep-space-is-my-home-1.wav", "deep-space-is-my-home-2.wav", "rooks-hard-day.wav", "i-am-projection.wav",
          "fifth-dimension.wav" },
        {}
    };
    // Some file names also occur in the guitar list; the subfolder keeps their paths apart.
    static const DemoLoopTable bassLoops {
        { "Eleven Light Years 1", "Eleven Light Years 2", "Fifth Dimension", "Deep Space is My Home", "I am Projection" },
        { "eleven-light-years-1.wav", "eleven-light-years-2.wav", "fifth-dimension.wav", "deep-space-is-my-home.wav",
          "i-am-projection.wav" },
        "bass-clean"
    };
    return bass ? bassLoops : guitar;
}
} // namespace meridian
