// The rendering singletons, checked after every test of this folder.
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "support/TestSupport.h"

namespace
{
using TestSupport::Presence;
using TestSupport::StateProbe;
// Gives three singletons a named probe each. Every lambda calls GetInstance() when it is run, so a
// probe reports what exists at that moment, not what existed during static initialisation.
const StateProbe kTextures("texture manager",
                           [] { return Presence(TextureManager::GetInstance()); });
const StateProbe kSprites("sprite manager", [] { return Presence(SpriteManager::GetInstance()); });
const StateProbe kText("text printer", [] { return Presence(TextPrinter::GetInstance()); });
} // namespace
