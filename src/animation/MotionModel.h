// The motion model of a game object: named motions and the stack of motions being played.
#pragma once

#include "animation/Motion.h"
#include "util/WeakHandle.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LuaTable;

namespace Anim
{
class MotionModel
{
public:
    struct StackEntry
    {
        Motion* motion = nullptr; // owned by the model's map
        bool loop = false;
        bool holdLastFrame = false;
        std::string name;
    };

    // Its motions' frames come from the sprites given (null: the process's).
    explicit MotionModel(SpriteManager* sprites = nullptr) : m_sprites(sprites) {}
    MotionModel(const MotionModel&) = delete;
    MotionModel& operator=(const MotionModel&) = delete;

    // Reads the current table's "MotionModel": its "Motions" and "DefaultAnimation".
    void Load(LuaTable& table);
    // Files a new motion (read from the table's current table when given) under the name. A
    // motion replaced by name is replaced on the stack too. The first motion of an empty stack
    // becomes the default and is pushed looping.
    void AddMotion(const char* name, LuaTable* table);

    void PushMotion(const char* name, bool loop, bool holdLastFrame);
    void PopMotion();
    void ClearMotions();
    void SetDefaultMotion(const char* name);
    void Restart();

    void Update(Fixed dt);
    bool HasAnimationFinished() const { return m_finishedThisUpdate; }

    Motion* GetMotion(const char* name) const;
    Motion* GetDefaultMotion() const { return GetMotion(m_defaultMotionName.c_str()); }
    const char* GetDefaultMotionName() const { return m_defaultMotionName.c_str(); }
    Motion* GetCurrentMotion() const { return m_stack.empty() ? nullptr : m_stack.front().motion; }
    const char* GetCurrentMotionName() const
    {
        return m_stack.empty() ? "" : m_stack.front().name.c_str();
    }
    const std::deque<StackEntry>& GetStack() const { return m_stack; }
    const std::map<std::string, std::unique_ptr<Motion>>& GetMotions() const { return m_motions; }

    // Reloads every motion whose name is not in `skip` (all when null).
    void ReloadSprites(const std::vector<std::string>* skip);
    void SaveStartState();
    void RestoreStartState();

    // A handle that answers null once this motion model is destroyed (what scripts hold).
    Util::WeakHandle<MotionModel> GetHandle()
    {
        return Util::WeakHandle<MotionModel>(this, m_life);
    }

private:
    std::map<std::string, std::unique_ptr<Motion>> m_motions;
    std::deque<StackEntry> m_stack; // top at the front
    std::string m_defaultMotionName;
    bool m_finishedThisUpdate = false;
    bool m_savedFinished = false;
    SpriteManager* m_sprites;
    Util::LifeToken m_life;
};
} // namespace Anim
