// What the Creator's actions ask of the level's objects and of the creator screen: the holders
// and attachable objects, the hero's three emotions, the platform pictures, and the buttons of
// the screen. Each Creator owns one (or borrows one a test passes in) and its actions reach it
// through their Creator; the answers come straight from the objects' extensions, the running
// level's emotion manager and the screen's widgets.
#pragma once

#include "math/Vector2.h"

#include <string>
#include <vector>

class EmotionManager;
class GUIScreen;
class Object;

// Main thread only. A test derives from it to answer some questions its own way.
class CreatorLinks
{
public:
    // `screen` (borrowed, may be null: no buttons) must outlive the links. `heroes`: answer the
    // hero's questions from the running level's emotion manager (the level editor); without it
    // an object is a hero when it carries an emotion part, and there are no emotion heroes.
    CreatorLinks(const GUIScreen* screen, bool heroes);
    virtual ~CreatorLinks() = default;
    CreatorLinks(const CreatorLinks&) = delete;
    CreatorLinks& operator=(const CreatorLinks&) = delete;

    // ---- Attachments (objects with a can-be-attached and a can-have-things-attached part) ----
    // The object can be attached to a holder.
    virtual bool IsAttachable(Object& object) const;
    // The object can hold attached objects.
    virtual bool IsHolder(Object& object) const;
    // The id of the holder the object reports; 0 when none.
    virtual int AttachedTo(Object& object) const;
    // Attaches to the holder (null detaches); attaching snaps the object to the attach point.
    virtual void AttachTo(Object& object, Object* holder);
    virtual bool MustBeAttached(Object& object) const;
    // The blueprint name of the holders the object attaches to.
    virtual std::string AttachmentType(Object& object) const;
    // The holder has an attach point for the object and is free for it.
    virtual bool Accepts(Object& holder, Object& object) const;
    // The holder is free or already holds the object.
    virtual bool FreeFor(Object& holder, Object& object) const;
    // The ids of the objects the holder holds, first to last.
    virtual std::vector<int> AttachedIds(Object& holder) const;
    virtual void AddAttached(Object& holder, int id);
    virtual void RemoveAttached(Object& holder, int id);
    virtual void ShowAttachHighlight(Object& holder, bool show);

    // ---- The hero ----
    // The object is one of the hero's emotion objects.
    virtual bool IsHero(Object& object) const;
    // The current emotion (0..2; 0 without an emotion manager) and the hero object of one.
    virtual int CurrentEmotion() const;
    virtual Object* HeroOf(int emotion) const;
    virtual void SetEmotion(int emotion);

    // ---- Platforms ----
    virtual bool IsEmotionPlatform(Object& object) const;
    // The platform's picture; empty for an object that is no platform.
    virtual std::string PlatformImage(Object& object) const;
    // A refused picture is logged by the platform, which keeps its own.
    virtual void SetPlatformImage(Object& object, const std::string& image);

    // ---- The creator screen ----
    // A button of the creator screen lies under the point (screen units).
    virtual bool IsOnButton(const Vector2& at) const;
    // A button's clickable box on the screen (screen units).
    struct Box
    {
        Vector2 low;
        Vector2 high;
    };
    // The boxes of the buttons on show along the top of the screen (play, speed, menu, the
    // editor's row), the ring round a selection left out. Nothing is placed over them.
    virtual std::vector<Box> ButtonsAlongTop() const;

private:
    EmotionManager* Emotions() const;

    const GUIScreen* m_screen;
    bool m_heroes;
};
