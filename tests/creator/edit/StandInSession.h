// A small editing session for the action tests: what an action asks of the Creator (EditSession),
// answered by plain fields a test sets and reads, over the test's running level. With it an
// action is tested on its own, without a Builder or a level editor around it.
#pragma once

#include "creator/edit/CreatorLinks.h"
#include "creator/edit/EditSession.h"
#include "creator/edit/ItemStock.h"
#include "object/Object.h"
#include "support/TestLevel.h"

#include <string>
#include <vector>

namespace TestSupport
{
// The item stock as a list of what went back and what was given out again, by blueprint.
struct RecordingStock : ItemStock
{
    std::vector<std::string> returned;
    std::vector<std::string> taken;

    void ReturnItem(const char* blueprint, const Vector2F*, bool) override
    {
        returned.push_back(blueprint);
    }
    void TakeItem(const char* blueprint) override { taken.push_back(blueprint); }
    // The items in stock: each return counts one in, each take one out.
    int Count() const { return static_cast<int>(returned.size()) - static_cast<int>(taken.size()); }
};

// Edits the innermost live LevelScope's level (one must live while the session does).
class StandInSession : public EditSession
{
public:
    // The toolbar's line at its place on the creator screens (the bottom group's top, 608,
    // and the drop allowance below it, 80).
    static constexpr float kToolbarEdge = 688.0f;

    // `links` (borrowed, may be null: the links' own answers) must outlive the session.
    explicit StandInSession(CreatorKind kind, CreatorLinks* links = nullptr)
        : m_kind(kind), m_ownLinks(nullptr, kind == CreatorKind::kLevelEditor),
          m_links(links ? *links : m_ownLinks), m_level(*LevelSimulator())
    {
    }

    CreatorKind GetKind() const override { return m_kind; }
    Simulator& GetSimulator() const override { return m_level; }
    CreatorLinks& GetLinks() const override { return m_links; }
    void NotifyObjectReturned(const char* blueprint) override { notified.push_back(blueprint); }
    void SetBackgroundPicture(const char* name) override { background = name ? name : ""; }
    ItemStock& GetStock() override { return stock; }
    // An object lies over the toolbar from its line down.
    bool IsAnyObjectOverToolbar(const std::vector<Object*>& objects) const override
    {
        for (const Object* object : objects)
            if (object && object->GetPosition().y.ToFloat() >= kToolbarEdge)
                return true;
        return false;
    }
    float GetToolbarEdge() const override { return kToolbarEdge; }
    Vector2 GetCursor() const override { return cursor; }
    CreatorAction* GetCurrentAction() const override { return current; }
    void ClearSelection() override { selection.clear(); }

    void MoveCursor(int x, int y) { cursor = Vector2(float(x), float(y)); }

    RecordingStock stock;
    Vector2 cursor;
    std::vector<Object*> selection;
    CreatorAction* current = nullptr;  // the action in progress a test names
    std::vector<std::string> notified; // the blueprints the level script heard return
    std::string background;

private:
    CreatorKind m_kind;
    CreatorLinks m_ownLinks;
    CreatorLinks& m_links;
    Simulator& m_level;
};
} // namespace TestSupport
