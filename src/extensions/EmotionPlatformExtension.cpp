// Emotion platforms: the picture per emotion and the switch between active and inactive.
#include "extensions/EmotionPlatformExtension.h"

#include "animation/MotionModel.h"
#include "extensions/EmotionManager.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PlatformExtension.h"
#include "extensions/SimulationView.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "util/Log.h"

// Gives a platform the picture of its emotion and switches it between active and inactive. The
// emotion id doubles as the index into m_emotions, so a picture's position in that list decides
// which emotion it belongs to. LoadParams only stores the values; the picture reaches the owner's
// PlatformExtension through SetCurrentEmotion, which Load calls. MatchesCurrentEmotion only
// compares and SetActive only switches, so the caller has to join the two.
void EmotionPlatformExtension::LoadParams(LuaTable& table)
{
    if (table.PushTable("emotions"))
    {
        if (table.BeginIteration())
        {
            do
            {
                std::string name;
                if (table.GetType() == LuaTable::VT_String && table.GetValueString(&name))
                    m_emotions.push_back(name);
            } while (table.NextIteration());
            table.EndIteration();
        }
        table.PopTable();
    }
    table.GetInt("current_emotion", &m_currentEmotion);
}

std::unique_ptr<ObjectExtensionBase> EmotionPlatformExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<EmotionPlatformExtension>(*this);
    copy->SetOwner(newOwner);
    return copy;
}

void EmotionPlatformExtension::Save(LuaTable& table)
{
    table.NewTable("EmotionPlatform");
    table.PushTable("EmotionPlatform");
    const int emotion = m_currentEmotion;
    table.SetInt("current_emotion", &emotion);
    table.PopTable();
}

void EmotionPlatformExtension::Load(LuaTable& table)
{
    // Starts from the present emotion, so an object saved without the table still gets its picture
    // set below.
    int emotion = m_currentEmotion;
    if (table.PushTable("EmotionPlatform"))
    {
        table.GetInt("current_emotion", &emotion);
        table.PopTable();
    }
    // A saved id of 7, for example, is refused, and the emotion held before is applied instead.
    if (!SetCurrentEmotion(emotion))
        SetCurrentEmotion(m_currentEmotion);
}

bool EmotionPlatformExtension::MatchesCurrentEmotion() const
{
    const EmotionManager* emotions = SimulationQuery::Emotions();
    // Without a manager the hero counts as happy, the same fallback as in
    // EmotionExtension::Update.
    return m_currentEmotion == (emotions ? emotions->GetCurrentEmotion() : EMOTION_Happy);
}

bool EmotionPlatformExtension::SetCurrentEmotion(int emotion)
{
    if (emotion < 0 || emotion >= EMOTION_Count)
    {
        Warning("Emotion platform: no emotion %d (0 happy, 1 scared, 2 angry)", emotion);
        return false;
    }
    m_currentEmotion = emotion;
    // The range check above has ruled out negative ids, which this cast would turn into huge ones.
    // With two pictures in the list, id 1 still has one and id 2 does not.
    if (static_cast<size_t>(emotion) >= m_emotions.size())
    {
        Warning("Emotion platform: no picture for emotion %d", emotion);
        return true;
    }
    Object* owner = GetOwner();
    auto* platform = owner ? owner->GetExtension<PlatformExtension>() : nullptr;
    if (platform)
        platform->SetBaseImage((std::string(PictureFolder) + m_emotions[emotion]).c_str());
    return true;
}

void EmotionPlatformExtension::SetActive(bool active)
{
    Object* owner = GetOwner();
    if (!owner)
        return;
    if (Anim::MotionModel* model = owner->GetMotionModel())
    {
        if (active)
            model->ClearMotions();
        else
            model->PushMotion("inactive", false, true);
    }
    // Handled apart from the motion, so an owner without a motion model still has its collisions
    // switched.
    if (auto* physics = owner->GetExtension<PhysicsExtension>())
        physics->SetCollisionsEnabled(active);
}
