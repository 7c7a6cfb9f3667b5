// Food: which eaters may take it, the bite, and what eating it does.
#include "extensions/EdibleExtension.h"

#include "extensions/EaterExtension.h"
#include "extensions/EmotionExtension.h"
#include "extensions/EmotionManager.h"
#include "extensions/ExtensionServices.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/SimulationView.h"
#include "object/Object.h"
#include "object/ObjectBlueprint.h"
#include "script/LuaTable.h"
#include "util/HashString.h"

// Keeps the food's side of a meal: the list of accepted eaters, the link to the one that took it,
// and the flags that drive Update. An offer from an accepted eater goes to its TryEat, and success
// sets m_taken. Update then watches that eater: food not yet hidden is freed when the eating
// window is closed, while hidden food is finished and destroyed. Hiding is thus the point of no
// return.
void EdibleExtension::LoadParams(LuaTable& table)
{
    if (table.PushTable("Eaters"))
    {
        if (table.BeginIteration())
        {
            do
            {
                std::string name;
                // Entries that are not strings are skipped, and the set absorbs duplicates. The
                // signed cast must match the one in IsEatenBy.
                if (table.GetType() == LuaTable::VT_String && table.GetValueString(&name))
                    m_eaters.insert(static_cast<int32_t>(HashString(name.c_str())));
            } while (table.NextIteration());
            table.EndIteration();
        }
        table.PopTable();
    }
    m_emotionValue = 0;
    table.GetInt("emotion_value", &m_emotionValue);
    // One more than the limit, for the terminating zero.
    char name[MaxEmotionNameLength + 1] = {};
    if (table.GetStringBuffer("emotion_name", name, sizeof(name)))
        m_emotionName = name;
    table.GetString("eaten_sound", &m_eatenSound);
    Reset();
}

std::unique_ptr<ObjectExtensionBase> EdibleExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<EdibleExtension>(*this);
    copy->SetOwner(newOwner);
    return copy;
}

void EdibleExtension::Reset()
{
    m_claimed = false;
    m_taken = false;
    m_eater.Reset();
    m_eaten = false;
    m_hidden = false;
}

// Unlike Reset, leaves m_hidden alone; Update calls it only for food that is not hidden.
void EdibleExtension::Free()
{
    m_claimed = false;
    m_taken = false;
    m_eaten = false;
    m_eater.Reset();
}

void EdibleExtension::Finish(bool callScript)
{
    m_hidden = false;
    // Set before Destroy, so whatever that call runs already sees the food as eaten.
    m_eaten = true;
    if (GetOwner())
        GetOwner()->Destroy(callScript);
}

bool EdibleExtension::IsEatenBy(uint32_t blueprintHash) const
{
    return m_eaters.count(static_cast<int32_t>(blueprintHash)) != 0;
}

void EdibleExtension::OfferTo(Object* eater)
{
    Object* food = GetOwner();
    if (!eater || !food || eater == food || m_taken || !food->IsVisible())
        return;
    auto* eating = eater->GetExtension<EaterExtension>();
    const ObjectBlueprint* blueprint = eater->GetBlueprint();
    if (!eating || !blueprint || !IsEatenBy(static_cast<uint32_t>(blueprint->nameHash)))
        return;
    // TryEat clears the flag on entry, so the earlier value is kept here and merged back below.
    const bool old = m_claimed;
    if (eating->TryEat(food, m_claimed))
    {
        m_taken = true;
        m_eater.Set(eater);
    }
    m_claimed = old || m_claimed;
}

void EdibleExtension::Update(Fixed dt)
{
    (void)dt;
    Object* food = GetOwner();
    if (!m_taken || !food)
        return;
    Object* eater = m_eater.Get();
    // An eater that left play (a hero swapped out) or was deleted.
    if (!eater || !eater->GetUpdate())
    {
        if (!m_hidden)
            Free();
        else if (!eater || eater->IsDead())
            Finish(true);
        return;
    }
    const auto* eating = eater->GetExtension<EaterExtension>();
    // Also true before the window opens: freshly claimed food may be freed here and claimed again
    // at a later offer.
    if (!eating || !eating->IsEating(0))
    {
        if (!m_hidden)
        {
            Free();
            return;
        }
        if (eater->GetExtension<EmotionExtension>())
        {
            EmotionManager* emotions = SimulationQuery::Emotions();
            const int before = emotions ? emotions->GetCurrentEmotion() : -1;
            EaterExtension::AddEmotionByName(m_emotionName.c_str(), m_emotionValue);
            const int after = emotions ? emotions->GetCurrentEmotion() : -1;
            // The sound stands in for an emotion that did not change. Without a manager both
            // values are -1, so it plays then too.
            if (before == after && !m_eatenSound.empty())
                ExtensionServices::PlaySound(m_eatenSound.c_str(), food->GetPosition());
        }
        Finish(true);
        return;
    }
    // The bite: after the bite frame, food that touched the eater disappears into it.
    const int64_t bite = eating->GetFramesToEat();
    // Only claimed food gets a bite; sucked food was never claimed. With frames_to_eat 20 and
    // excess_frames 10, the bite can fall on frames 21 to 29.
    if (!m_claimed || m_hidden || int64_t(eating->GetCurrentAnimationFrame()) <= bite)
        return;
    auto* physics = food->GetExtension<PhysicsExtension>();
    if (!physics)
        return;
    const uint32_t a = static_cast<uint32_t>(food->GetID());
    const uint32_t b = static_cast<uint32_t>(eater->GetID());
    for (const WorldCollisionReport& report : physics->GetStepCollisionReports())
    {
        // Either object may be the receiver of the report, so both orders of the ids count.
        if ((report.id_1 == a && report.id_2 == b) || (report.id_1 == b && report.id_2 == a))
        {
            food->SetVisibility(false);
            physics->SetCollisionsEnabled(false);
            // From here the food can no longer be freed; it waits for the window to close.
            m_hidden = true;
            return;
        }
    }
}
