/*
 * Keeps one process-wide set of log and file path pairs, and passes a refusal on to the problem
 * log only when its pair is new.
 */
#include "resources/RefusalLog.h"

#include "resources/ProblemLog.h"

#include <mutex>
#include <set>

namespace meridian
{
bool RefusalLog::note (const juce::String& productKey, const juce::File& file, const juce::String& why) noexcept
{
    try
    {
        static std::mutex lock;
        static std::set<juce::String> logged; // log path, then file path
        const auto entry = ProblemLog::fileFor (productKey).getFullPathName() + "\n" + file.getFullPathName();
        {
            // The lock guards the set alone; the log is written after it is released.
            const std::lock_guard<std::mutex> hold (lock);
            if (! logged.insert (entry).second)
                return false;
        }
        ProblemLog::fileRefused (productKey, file, why);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
} // namespace meridian
