// Motion models: loading, the motion stack, updates and start-state snapshots.
#include "animation/MotionModel.h"

#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>

namespace Anim
{
void MotionModel::Load(LuaTable& table)
{
    if (!table.PushTable("MotionModel"))
        return;
    std::string lastName;
    if (table.PushTable("Motions"))
    {
        // Elements are read from 1 up to the first missing index, so a gap in the list ends it.
        for (int index = 1; table.PushTable(index); ++index)
        {
            std::string name;
            table.GetString("Name", &name);
            name.resize(std::min(name.size(), Motion::kMaxNameLength));
            // The element must still be the current table here, since Motion::Load reads
            // "Animations" from it; it is popped only afterwards.
            AddMotion(name.c_str(), &table);
            lastName = name;
            table.PopTable();
        }
        table.PopTable();
    }
    std::string defaultName;
    if (table.GetString("DefaultAnimation", &defaultName))
        defaultName.resize(std::min(defaultName.size(), Motion::kMaxNameLength));
    else
        defaultName = lastName;
    // Replaces the default that AddMotion chose while the stack was empty. With motions "idle"
    // then "walk" and no "DefaultAnimation", AddMotion picks "idle" and this line makes it "walk".
    // ClearMotions then rebuilds the stack from the new name.
    m_defaultMotionName = defaultName;
    table.PopTable();
    ClearMotions();
}

void MotionModel::AddMotion(const char* name, LuaTable* table)
{
    const std::string key = name ? name : "";
    auto motion = std::make_unique<Motion>(m_sprites);
    if (table)
        motion->Load(*table);
    auto& slot = m_motions[key];
    // Kept only to compare addresses: the assignment below destroys the old motion, so this
    // pointer must not be dereferenced after it.
    Motion* replaced = slot.get();
    slot = std::move(motion);
    // Stack entries follow the name, so none is left pointing at the deleted motion.
    if (replaced)
        for (StackEntry& entry : m_stack)
            if (entry.motion == replaced)
                entry.motion = slot.get();
    if (m_stack.empty())
    {
        m_defaultMotionName = key;
        PushMotion(key.c_str(), true, false);
    }
}

void MotionModel::PushMotion(const char* name, bool loop, bool holdLastFrame)
{
    const char* text = name ? name : "";
    if (loop && holdLastFrame)
    {
        Warning("%s: can't both hold the last frame and loop. ignoring hold last frame", text);
        holdLastFrame = false;
    }
    // The motion about to be covered moves on to its next animation, so it does not resume a
    // half-played one when it is uncovered. This comes before the lookup, so it happens for an
    // unknown name too.
    if (!m_stack.empty())
        m_stack.front().motion->Advance();
    Motion* motion = GetMotion(text);
    if (!motion)
    {
        Warning("'%s' motion does not exist!", text);
        return;
    }
    motion->Advance();
    m_stack.push_front(StackEntry{motion, loop, holdLastFrame, text});
    m_finishedThisUpdate = false;
}

void MotionModel::PopMotion()
{
    // The bottom entry is never popped, so a stack that holds something keeps a current motion.
    if (m_stack.size() < 2)
    {
        Warning("popping empty motion stack");
        return;
    }
    m_stack.pop_front();
}

void MotionModel::ClearMotions()
{
    // Emptied first, so that PushMotion finds no top to advance. The default motion is advanced
    // twice, once in the loop and once by the push. An unknown default leaves the stack empty.
    m_stack.clear();
    for (const auto& [name, motion] : m_motions)
        motion->Advance();
    PushMotion(m_defaultMotionName.c_str(), true, false);
}

void MotionModel::SetDefaultMotion(const char* name)
{
    m_defaultMotionName = name ? name : "";
    ClearMotions();
}

void MotionModel::Restart()
{
    // The waits are drawn anew before ClearMotions, whose Advance calls pick animations by them.
    for (const auto& [name, motion] : m_motions)
        motion->ResetRepeatCounts();
    ClearMotions();
}

void MotionModel::Update(Fixed dt)
{
    if (m_motions.empty())
        return;
    m_finishedThisUpdate = false;
    if (m_stack.empty())
        return;
    StackEntry& top = m_stack.front();
    Motion* motion = top.motion;
    if (!motion->GetCurrentAnim())
        return;
    motion->Update(dt);
    if (!motion->IsFinished())
        return;
    m_finishedThisUpdate = true;
    if (top.loop)
        motion->Advance();
    else if (!top.holdLastFrame)
    {
        // Advance comes before the pop because PopMotion refuses to remove a sole entry; that
        // motion then plays on with its next animation. The reference `top` is dead once the pop
        // succeeds.
        motion->Advance();
        PopMotion();
    }
}

Motion* MotionModel::GetMotion(const char* name) const
{
    auto it = m_motions.find(name ? name : "");
    return it == m_motions.end() ? nullptr : it->second.get();
}

void MotionModel::ReloadSprites(const std::vector<std::string>* skip)
{
    for (const auto& [name, motion] : m_motions)
        if (!skip || std::find(skip->begin(), skip->end(), name) == skip->end())
            motion->ReloadSprites();
}

void MotionModel::SaveStartState()
{
    // The stack itself is not saved: RestoreStartState rebuilds it with the default motion alone.
    m_savedFinished = m_finishedThisUpdate;
    for (const auto& [name, motion] : m_motions)
        motion->SaveStartState();
}

void MotionModel::RestoreStartState()
{
    m_stack.clear();
    for (const auto& [name, motion] : m_motions)
        motion->RestoreStartState();
    Motion* motion = GetMotion(m_defaultMotionName.c_str());
    if (!motion)
    {
        Warning("'%s' motion does not exist!", m_defaultMotionName.c_str());
        return;
    }
    // Pushed directly because PushMotion would call Advance and so lose the animation and counters
    // just restored.
    m_stack.push_front(StackEntry{motion, true, false, m_defaultMotionName});
    m_finishedThisUpdate = m_savedFinished;
}
} // namespace Anim
