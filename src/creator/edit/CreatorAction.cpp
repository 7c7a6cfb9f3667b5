// The action base and its sequence counter.
#include "creator/edit/CreatorAction.h"

#include "creator/edit/ActionSupport.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/edit/EditSession.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"

namespace
{
// Gives every action its sequence id and start cursor, and lets derived actions reach the level,
// its effects and its sound through a session that may be null.
constexpr uint32_t kMaxSequenceId = 0x7fffffffu;
uint32_t g_nextSequenceId = 0;

uint32_t TakeSequenceId()
{
    const uint32_t id = g_nextSequenceId;
    ++g_nextSequenceId;
    // Ids run from 0 to 2147483647; after that last one has been handed out, the next is 0.
    if (g_nextSequenceId > kMaxSequenceId)
        g_nextSequenceId = 0;
    return id;
}

} // namespace

CreatorAction::CreatorAction(EditSession* session, const std::vector<Object*>& objects)
    : m_objects(objects), m_session(session), m_sequenceId(TakeSequenceId())
{
    if (session)
    {
        // Truncated just as CreatorCursor does it, so a cursor that has not moved gives an offset
        // of exactly zero.
        const Vector2 cursor = session->GetCursor();
        m_startCursor = Vector2F(Truncated(cursor.x), Truncated(cursor.y));
    }
}

CreatorAction::~CreatorAction() = default;

CreatorLinks& CreatorAction::Links() const
{
    // An action made without a session still sees the objects' own parts (and no screen).
    static CreatorLinks standalone(nullptr, false);
    return m_session ? m_session->GetLinks() : standalone;
}

Simulator* CreatorAction::LevelSimulator() const
{
    return m_session ? &m_session->GetSimulator() : nullptr;
}

FXManager* CreatorAction::LevelEffects() const
{
    return m_session ? m_session->GetSimulator().GetEffects() : nullptr;
}

void CreatorAction::PlaySound(const char* name, const Vector2* at) const
{
    // Without a session there is no sound to ask, and the call does nothing.
    if (SoundInterpreter* sound = m_session ? m_session->GetSimulator().GetSound() : nullptr)
    {
        const Vector2 origin;
        sound->PlayPatch(name, 0, 0.0f, at ? at : &origin);
    }
}

bool CreatorAction::Cancel()
{
    // Undo's own answer is dropped, as it speaks of older actions; false here has the cancelled
    // action deleted.
    Undo();
    return false;
}

void CreatorAction::SetNextSequenceId(uint32_t id)
{
    g_nextSequenceId = id > kMaxSequenceId ? 0 : id;
}

uint32_t CreatorAction::GetNextSequenceId()
{
    return g_nextSequenceId;
}
