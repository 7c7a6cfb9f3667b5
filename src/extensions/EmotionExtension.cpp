// A hero's emotion: the change effect and cry, the recent-change time, the trip sound and scares.
#include "extensions/EmotionExtension.h"

#include "extensions/EmotionManager.h"
#include "extensions/ExtensionServices.h"
#include "extensions/SimulationView.h"
#include "object/Object.h"
#include "script/LuaTable.h"

// Reacts to a hero's change of emotion and to scare messages. OnEmotionChanged only sets a flag
// and a countdown; the hero's next Update uses up the flag and plays the effect and the cry at the
// owner. Scares run the other way: the router calls OnMessage, which hands the amount to
// EmotionManager::AddEmotion, and that can end in OnEmotionChanged on another hero's extension.
const Fixed EmotionExtension::RecentTime = Fixed(0.3f);

namespace
{
const char* const kChangeEffects[EMOTION_Count] = {
    "vrik/change_emotion_happy", "vrik/change_emotion_scared", "vrik/change_emotion_angry"};
// The hero's cry as it turns to each emotion.
const char* const kChangeSounds[EMOTION_Count] = {
    "vrik2/Vrk/General/happy", "vrik2/Vrk/General/scared", "vrik2/Vrk/General/angry"};
constexpr int ScareMessage = 2;
constexpr int MaxNameLength = 255;
} // namespace

// The owner starts null and m_router empty, so a bare copy neither acts nor listens until Clone
// sets the owner and calls Listen.
EmotionExtension::EmotionExtension(const EmotionExtension& other)
    : ObjectExtension(nullptr), m_startName(other.m_startName), m_name(other.m_name),
      m_changed(other.m_changed), m_recentTime(other.m_recentTime)
{
}

EmotionExtension::~EmotionExtension()
{
    if (MessageRouter* router = m_router.Get())
        router->RemoveListener(&EmotionExtension::OnMessage, this);
}

void EmotionExtension::Listen()
{
    MessageRouter* router = SimulationQuery::Messages();
    m_router = router ? router->GetHandle() : Util::WeakHandle<MessageRouter>();
    if (router)
        router->AddListener(&EmotionExtension::OnMessage, this);
}

void EmotionExtension::LoadParams(LuaTable& table)
{
    char name[MaxNameLength + 1] = {};
    if (table.GetStringBuffer("emotion", name, sizeof(name)))
        m_name = name;
}

std::unique_ptr<ObjectExtensionBase> EmotionExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<EmotionExtension>(*this);
    copy->SetOwner(newOwner);
    copy->Listen();
    return copy;
}

void EmotionExtension::Reset()
{
    m_name = m_startName;
    // Drops a change still waiting for its Update, so a restart does not play the cry of the run
    // before.
    m_changed = false;
    m_recentTime = Fixed();
}

void EmotionExtension::OnEmotionChanged()
{
    m_changed = true;
    m_recentTime = RecentTime;
}

void EmotionExtension::Update(Fixed dt)
{
    // The count may end a little below zero and then stays there: steps of 0.2 take 0.3 to about
    // 0.1, then about -0.1. RecentlyChanged therefore tests for above zero.
    if (m_recentTime > Fixed())
        m_recentTime -= dt;
    if (!m_changed)
        return;
    m_changed = false;
    const EmotionManager* emotions = SimulationQuery::Emotions();
    const int current = emotions ? emotions->GetCurrentEmotion() : EMOTION_Happy;
    if (current >= 0 && current < EMOTION_Count && GetOwner())
    {
        ExtensionServices::SpawnEffectOn(kChangeEffects[current], *GetOwner());
        ExtensionServices::PlaySound(kChangeSounds[current], GetOwner()->GetPosition());
    }
}

void EmotionExtension::PlayTripSound()
{
    if (GetOwner())
        ExtensionServices::PlaySound("Vrik2/Vrk/General/Vrik Trip Off Platform",
                                     GetOwner()->GetPosition());
}

void EmotionExtension::OnMessage(MessageRouter::Message* message)
{
    Object* owner = GetOwner();
    // ChangeEmotion turns the old hero's update flag off, so this test keeps a replaced hero from
    // answering too.
    if (!message || !owner || !owner->GetUpdate() || message->type != ScareMessage)
        return;
    // Compares squares, which needs no root, and the edge counts as inside: an offset of (3, 4)
    // gives 25 and still passes with a radius of 5.
    const Vector2F offset = owner->GetPosition() - Vector2F(message->x, message->y);
    if (offset.Dot(offset) > message->value * message->value)
        return;
    if (EmotionManager* emotions = SimulationQuery::Emotions())
        emotions->AddEmotion(EMOTION_Scared, message->amount, false);
}
