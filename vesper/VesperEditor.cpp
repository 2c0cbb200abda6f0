#include "vesper/VesperEditor.h"

#include "face/art/CockpitArt.h"
#include "face/console/ArtPicture.h"
#include "vesper/CockpitPlaces.h"

namespace meridian::vesper
{
VesperEditor::VesperEditor (AmpProcessor& processor)
    : face::Console (processor, std::make_unique<face::ArtPicture> (face::cockpitArt().images[0]), cockpitPlaces(), cockpitLook())
{
}
} // namespace meridian::vesper
