#include "vesper/sky/GlPulse.h"

namespace meridian::vesper
{
namespace
{
constexpr int timerMs = 13;         // the pulse's interval, when the display sends no blanks
constexpr double blankSilence = 0.1; // seconds without a blank before the timer takes over

double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }
} // namespace

GlPulse::GlPulse (juce::Component& host, juce::OpenGLContext& contextIn)
    : context (contextIn), blank (&host, [this]
      {
          lastBlank = nowSeconds();
          pulseAt (lastBlank);
      })
{
}

GlPulse::~GlPulse()
{
    *alive = false;
    stopTimer();
}

void GlPulse::watch (GlSky* newSky)
{
    sky = newSky;
    if (sky == nullptr)
    {
        stopTimer();
        return;
    }
    startTimer (timerMs);
    earlyCheck.start (800, [this, watched = newSky]
    {
        if (sky == watched)
            check();
    });
}

void GlPulse::pulseAt (double now)
{
    if (sky == nullptr)
        return;
    check();
    if (sky == nullptr || now - lastPulse < shortestPulse)
        return;
    lastPulse = now;
    context.triggerRepaint();
}

void GlPulse::timerCallback()
{
    const double now = nowSeconds();
    // While the display sends blanks the timer only stands by; when they stop, it pulses.
    const bool blanksArrive = lastBlank >= 0.0 && now - lastBlank < blankSilence;
    const int interval = blanksArrive ? juce::roundToInt (blankSilence * 1000.0) : timerMs;
    if (getTimerInterval() != interval)
        startTimer (interval);
    if (blanksArrive)
        check();
    else
        pulseAt (now);
}

void GlPulse::check()
{
    if (sky == nullptr || ! sky->failed.load())
        return;
    sky = nullptr;
    glAvailable = false;
    stopTimer();
    if (onFailed)
        onFailed();
}
} // namespace meridian::vesper
