// ObjectExt (type 10, "object_ext"): shows a live game object inside a widget, kept out of
// physics and of the level's updates, following the widget and playing its "enter", "exit"
// and "click" motions as the cursor moves over it and presses it.
#pragma once

#include "gui/WidgetExt.h"
#include "object/ObjectHandle.h"
#include "util/Signal.h"

#include <functional>
#include <memory>
#include <vector>

class Object;
class ObjectStore;

class ObjectExt : public WidgetExtTempl<WET_Object>
{
public:
    // Interface objects take GUIDs from here up, apart from the level's.
    static constexpr int kFirstGuid = 10000;

    explicit ObjectExt(Widget* owner);
    // The object this widget made goes with it; one shown for its maker stays.
    ~ObjectExt() override;

    // Hover and click motions; never takes an event.
    bool OnEvent(const UIEvent& event) override;
    // "hit_region", "mouse_events", "object" (a blueprint name), "alpha". A blueprint that
    // cannot be made leaves the widget without an object (logged).
    bool Load(LuaTable& table) override;
    void Render(const Vector2& position) override;
    // The hit rectangle from the object, the object at the widget, its inactive tick, and the
    // motion-finished callbacks once its animation ends.
    void Update(float dt) override;
    void GrowBounds() override;

    // Makes an object of the blueprint for this widget alone, with a GUID from kFirstGuid up,
    // and shows it (SetObject); the widget owns it until it is replaced or the widget goes.
    // Null, with the widget showing nothing, when it cannot be made.
    Object* MakeObject(const char* blueprint);
    // Shows an object (null: none): physics off, update switch off, its blueprint's shown looks
    // added (Object::AddShownLooks). One made by MakeObject before is removed; one made
    // elsewhere (a toolbar's item) stays its maker's, and the widget forgets it if it goes.
    void SetObject(Object* object);
    Object* GetObject() const { return m_object.Get(); }
    // A one-shot callback for the end of the shown object's current animation.
    void ConnectMotionFinished(std::function<void(const char*)> callback);
    bool HasPendingMotionCallbacks() const { return !m_pending.empty(); }
    void SetDefaultMotion(const char* name);
    const char* GetDefaultMotionName() const;
    void PushMotionIfDifferent(const char* name, bool loop, bool hold);
    // The object's own shape at the widget's position + point.
    bool HitTest(const Vector2& point) const;
    bool IsHittable() const { return m_mouseEvents; }
    bool UsesHitRegion() const { return m_hitRegion; }
    // False: the widget's hit rectangle alone decides (a palette slot), not the object's shape.
    void SetUsesHitRegion(bool on) { m_hitRegion = on; }
    void PlayHoverMotion(const char* name, bool loop, bool hold);
    void PlayClickMotion();

private:
    bool m_hitRegion = true;
    ObjectHandle m_object;
    // What MakeObject made (made at the first call: most widgets show another's object).
    std::unique_ptr<ObjectStore> m_made;
    bool m_mouseEvents = true;
    float m_alpha = 1.0f;
    Util::Signal<const char*> m_motionFinished;
    std::vector<Util::Connection> m_pending;
};
