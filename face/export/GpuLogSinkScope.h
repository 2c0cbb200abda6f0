#pragma once

#include "face/export/GpuLog.h"

namespace meridian::face
{
/** Holds the process-wide GPU-log sink for as long as it lives. The first scope installs its
    sink and keeps the one it found; when the last scope goes, that one comes back, so an editor
    closed while another is open leaves the sink in place. Any thread. */
class GpuLogSinkScope
{
public:
    explicit GpuLogSinkScope (GpuLogSink sink);
    ~GpuLogSinkScope();

    GpuLogSinkScope (const GpuLogSinkScope&) = delete;
    GpuLogSinkScope& operator= (const GpuLogSinkScope&) = delete;
};
} // namespace meridian::face
