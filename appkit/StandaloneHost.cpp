/*
 * Defines the shared holder pointer, which is null until a holder sets it.
 */
#include "appkit/StandaloneHost.h"

namespace quillmark::appkit
{
StandaloneHost* StandaloneHost::currentHolder = nullptr;
} // namespace quillmark::appkit
