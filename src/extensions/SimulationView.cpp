// The installed simulation view and the neutral answers without one.
#include "extensions/SimulationView.h"

namespace
{
// Holds the one installed view of the running level and forwards the extensions' questions to it.
// SetSimulationView stores the pointer without taking ownership, and the SimulationQuery functions
// test it before use, falling back to null, zero, false or an empty list. Callers therefore need
// no check of their own for an installed view, only for null results.
ISimulationView* g_view = nullptr;

const std::vector<Object*>& NoObjects()
{
    // The list queries return references, so the empty answer needs an object that outlives the
    // call; a plain local vector would leave callers with a dangling reference.
    static const std::vector<Object*> none;
    return none;
}
} // namespace

void SetSimulationView(ISimulationView* view)
{
    g_view = view;
    SetLevelRunning(view);
}

ISimulationView* GetSimulationView()
{
    return g_view;
}

namespace SimulationQuery
{
Vector2F AppliedGravity()
{
    return g_view ? g_view->GetAppliedGravity() : Vector2F();
}

const PixelCollision* LevelCollision()
{
    return g_view ? g_view->GetLevelCollision() : nullptr;
}

Object* ObjectByID(int guid)
{
    return g_view ? g_view->GetObjectByID(guid) : nullptr;
}

const std::vector<Object*>& CurrentObjects()
{
    return g_view ? g_view->GetCurrentObjects() : NoObjects();
}

const std::vector<Object*>& ObjectsNear(const Vector2F& min, const Vector2F& max)
{
    return g_view ? g_view->GetObjectsNear(min, max) : NoObjects();
}

const std::vector<Object*>& CustomPlatforms()
{
    return g_view ? g_view->GetCustomPlatforms() : NoObjects();
}

bool IsPendingAddition(const Object* object)
{
    return g_view && g_view->IsPendingAddition(object);
}

int Theme()
{
    return g_view ? g_view->GetTheme() : 0;
}

bool IsStoryHub()
{
    return g_view && g_view->IsStoryHub();
}

Object* Hero()
{
    return g_view ? g_view->GetHero() : nullptr;
}

EmotionManager* Emotions()
{
    return g_view ? g_view->GetEmotionManager() : nullptr;
}

void SetHeroDeadDelayLong()
{
    // Without a view there is no level to lose, so the call does nothing.
    if (g_view)
        g_view->SetHeroDeadDelayLong();
}

bool IsKeyDown(int key)
{
    return g_view && g_view->IsKeyDown(key);
}

FXManager* Effects()
{
    return g_view ? g_view->GetEffects() : nullptr;
}

SoundInterpreter* Sound()
{
    return g_view ? g_view->GetSound() : nullptr;
}

MessageRouter* Messages()
{
    return g_view ? g_view->GetMessages() : nullptr;
}

ObjectManager* Blueprints()
{
    return g_view ? g_view->GetBlueprints() : nullptr;
}
} // namespace SimulationQuery
