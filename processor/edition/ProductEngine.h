#pragma once

#include <optional>

namespace meridian
{
/** What the processor asks of an edition's channel engine. Message thread. */
class ProductEngine
{
public:
    virtual ~ProductEngine() = default;
    virtual void poll() = 0;
    virtual void stateRestored() = 0;
    virtual void forgetCabinetRequest() = 0;
    virtual bool usesCabinetSlots() const = 0;
    virtual std::optional<float> blendOverride() const = 0;
};
} // namespace meridian
