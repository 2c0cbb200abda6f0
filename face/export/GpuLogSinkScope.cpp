#include "face/export/GpuLogSinkScope.h"

#include <mutex>

namespace meridian::face
{
namespace
{
struct Holders
{
    std::mutex lock;
    int count = 0;               // guarded by lock
    GpuLogSink before = nullptr; // guarded by lock: the sink found by the first scope
};

Holders& holders()
{
    static Holders h;
    return h;
}
} // namespace

GpuLogSinkScope::GpuLogSinkScope (GpuLogSink sink)
{
    auto& h = holders();
    const std::scoped_lock hold (h.lock);
    if (h.count++ == 0)
        h.before = gpuLogSink();
    setGpuLogSink (sink);
}

GpuLogSinkScope::~GpuLogSinkScope()
{
    auto& h = holders();
    const std::scoped_lock hold (h.lock);
    if (--h.count == 0)
        setGpuLogSink (h.before);
}
} // namespace meridian::face
