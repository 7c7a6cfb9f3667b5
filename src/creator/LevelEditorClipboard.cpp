// Copy and paste of the level editor. A copy is a stamp: the selection's clones hang under the
// cursor as a "Copy" drag; each paste during that drag places another set where the copies are
// and records it as its own "Paste". Platforms keep their block at the front of the level list.
#include "creator/EditControl.h"
#include "creator/LevelEditor.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/edit/ItemKind.h"
#include "creator/ui/CreatorScreen.h"
#include "extensions/EmotionExtension.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PhysicsExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "simulator/Simulator.h"

#include <algorithm>
#include <climits>

namespace
{
bool IsHeroObject(CreatorLinks& links, Object* object)
{
    return object && (object->GetExtension<EmotionExtension>() != nullptr || links.IsHero(*object));
}

bool HoldsAttached(CreatorLinks& links, Object* object)
{
    return !links.AttachedIds(*object).empty();
}

void SetCollisions(Object* object, bool enabled)
{
    if (auto* physics = object->GetExtension<PhysicsExtension>())
        physics->SetCollisionsEnabled(enabled);
}

// Level order for objects not yet in the level: the drawing order of their blueprints.
void SortIntoLevelOrder(std::vector<Object*>::iterator first, std::vector<Object*>::iterator last)
{
    ObjectManager* manager = ObjectManager::GetInstance();
    if (!manager)
        return;
    manager->SortByDrawingOrder(first, last);
}
} // namespace

size_t LevelEditor::SplitPlatforms(const std::vector<Object*>& objects) const
{
    const std::vector<Object*>& level = m_host.Level().GetCurrentObjects();
    size_t split = 0;
    size_t cursor = 0;
    while (split < objects.size() && IsLedge(objects[split]))
    {
        // The entry must be met in the level's leading platform block, after the previous one.
        while (cursor < level.size() && IsLedge(level[cursor]) && level[cursor] != objects[split])
            ++cursor;
        if (cursor >= level.size() || level[cursor] != objects[split])
            break;
        ++cursor;
        ++split;
    }
    return split;
}

namespace
{
// A fresh clone takes its source's collision shape at once: its own shape is stamped from its
// frame only at its first update, and the drop test of a paste runs before that.
void CopyShape(const Object& source, Object& clone)
{
    const Model* from = source.GetModel();
    Model* to = clone.GetModel();
    if (!from || !to || !from->GetCollision().GetMask())
        return;
    const PixelCollision& shape = from->GetCollision();
    shape.RotateInto(Fixed(1), Fixed(0), false, to->GetCollision());
    to->GetCollision().SetOffset(shape.GetOffset());
}
} // namespace

void LevelEditor::CloneInto(Object* object, std::vector<Object*>& clones)
{
    ObjectManager* manager = ObjectManager::GetInstance();
    if (!manager || !object)
        return;
    CreatorLinks& links = m_host.Edits().GetLinks();
    auto prepare = [&links](Object* clone)
    {
        if (auto* editor = clone->GetExtension<LevelEditorExtension>())
            editor->SetSelected(false);
        for (int id : links.AttachedIds(*clone))
            links.RemoveAttached(*clone, id);
    };
    ObjectStore& level = m_host.Level().GetObjectStore();
    Object* clone = manager->CloneObject(*object, level);
    if (!clone)
        return;
    clones.push_back(clone);
    CopyShape(*object, *clone);
    prepare(clone);
    if (const int holderId = links.AttachedTo(*object); holderId != 0)
    {
        if (Object* holder = level.FindByGUID(holderId))
            if (Object* holderClone = manager->CloneObject(*holder, level))
            {
                clones.push_back(holderClone);
                CopyShape(*holder, *holderClone);
                prepare(holderClone);
                links.AttachTo(*clone, holderClone);
            }
    }
    ApplyCreatorShape(clone);
}

void LevelEditor::CopySelection()
{
    EditControl& edits = m_host.Edits();
    if (edits.GetCurrentAction() || m_host.Screen().HasOpenModal())
        return;
    edits.BeginAction(MakeCopy(edits.GetSelection()));
}

std::unique_ptr<CreatorAction> LevelEditor::MakeCopy(const std::vector<Object*>& objects)
{
    if (!objects.empty())
    {
        m_clipboard.clear();
        for (Object* object : objects)
            m_clipboard.push_back(object->GetHandle());
    }
    return CopyOf(objects);
}

std::vector<Object*> LevelEditor::GetClipboard() const
{
    // Only what is still part of the level: an object undone or deleted since is skipped.
    Simulator& simulator = m_host.Level();
    std::vector<Object*> sources;
    const std::vector<Object*>& level = simulator.GetCurrentObjects();
    for (const ObjectHandle& handle : m_clipboard)
        if (Object* object = handle.Get();
            object && !simulator.IsPendingRemoval(object) &&
            std::find(level.begin(), level.end(), object) != level.end())
            sources.push_back(object);
    // Level order, as a selection is kept.
    std::sort(sources.begin(), sources.end(),
              [&simulator](Object* a, Object* b)
              { return simulator.GetObjectIndex(a) < simulator.GetObjectIndex(b); });
    return sources;
}

void LevelEditor::PasteCommand()
{
    Simulator& simulator = m_host.Level();
    if (simulator.IsSimulating() || m_host.Screen().HasOpenModal())
        return;
    const CreatorAction* current = m_host.Edits().GetCurrentAction();
    if (current && current->GetKind() == CreatorAction::kAddObject &&
        current->GetAddKind() == CreatorAction::AddKind::kCopy)
    {
        PasteItems();
        return;
    }
    if (!current)
        m_host.Edits().BeginAction(CopyOf(GetClipboard()));
}

std::unique_ptr<CreatorAction> LevelEditor::CopyOf(const std::vector<Object*>& selection)
{
    if (m_host.Edits().GetCurrentAction() || m_host.Screen().HasOpenModal() || selection.empty())
        return nullptr;
    std::vector<Object*> clones;
    const bool several = selection.size() >= 2;
    const size_t platformClones = CloneList(
        selection, SplitPlatforms(selection),
        [this, several](Object* object)
        {
            return IsHeroObject(m_host.Edits().GetLinks(), object) ||
                   (HoldsAttached(m_host.Edits().GetLinks(), object) && several);
        },
        clones);
    if (clones.empty())
        return nullptr;
    const Vector2 cursor = m_host.Edits().GetCursor();
    const Vector2F offset =
        Vector2F(Fixed(cursor.x), Fixed(cursor.y)) - clones.front()->GetPosition();
    SortIntoLevelOrder(clones.begin() + static_cast<std::ptrdiff_t>(platformClones), clones.end());
    for (Object* clone : clones)
        clone->ForcePosition(clone->GetPosition() + offset);
    auto copy =
        std::make_unique<AddObjectAction>(&m_host.Edits(), clones, SplitPlatformClones(clones));
    copy->SetAddKind(CreatorAction::AddKind::kCopy);
    return copy;
}

size_t LevelEditor::CloneList(const std::vector<Object*>& objects, size_t split,
                              const std::function<bool(Object*)>& leaveOut,
                              std::vector<Object*>& clones)
{
    for (size_t i = 0; i < split; ++i)
        CloneInto(objects[i], clones);
    const size_t platformClones = clones.size();
    for (size_t i = split; i < objects.size(); ++i)
        if (!leaveOut(objects[i]))
            CloneInto(objects[i], clones);
    return platformClones;
}

size_t LevelEditor::SplitPlatformClones(const std::vector<Object*>& clones)
{
    // Clones are not in the level yet: their platform part is their leading platforms.
    size_t split = 0;
    while (split < clones.size() && IsLedge(clones[split]))
        ++split;
    return split;
}

void LevelEditor::PasteItems()
{
    CreatorAction* current = m_host.Edits().GetCurrentAction();
    if (!current || current->GetKind() != CreatorAction::kAddObject ||
        current->GetAddKind() != CreatorAction::AddKind::kCopy)
        return;
    auto* copy = static_cast<AddObjectAction*>(current);
    const std::vector<Object*> dragged = copy->GetObjects();
    const size_t split = SplitPlatforms(dragged);
    std::vector<Object*> pasted;
    // The dragged copies are already in the level, so they count against the limit.
    const bool several = dragged.size() >= 2;
    const size_t platformClones = CloneList(
        dragged, split,
        [this, several](Object* object)
        {
            // The paste must not be blocked by the
            // copies it is stamped from.
            SetCollisions(object, false);
            return HoldsAttached(m_host.Edits().GetLinks(), object) && several;
        },
        pasted);
    SortIntoLevelOrder(pasted.begin() + static_cast<std::ptrdiff_t>(platformClones), pasted.end());

    // The clones took the copies' switched-off collisions: a pasted set collides like any
    // other part of the level, from its own drop test on.
    for (Object* object : pasted)
        SetCollisions(object, true);
    // A copy without a physics part cannot switch its collisions off: it steps aside (hidden)
    // while the paste is placed and judged, so no copy ever blocks the set stamped from it.
    std::vector<Object*> hidden;
    for (size_t i = split; i < dragged.size(); ++i)
        if (dragged[i]->IsVisible() && !dragged[i]->GetExtension<PhysicsExtension>())
        {
            dragged[i]->SetVisibility(false);
            hidden.push_back(dragged[i]);
        }
    if (!pasted.empty())
    {
        auto paste =
            std::make_unique<AddObjectAction>(&m_host.Edits(), pasted, SplitPlatformClones(pasted));
        paste->SetAddKind(CreatorAction::AddKind::kPaste);
        std::unique_ptr<CreatorAction> ret;
        if (CheckReturnToToolbar(*paste, &ret))
        {
            m_host.Edits().RecordAction(std::move(paste));
            m_host.Edits().RecordAction(std::move(ret));
            for (Object* object : dragged)
                if (auto* editor = object->GetExtension<LevelEditorExtension>();
                    editor && editor->IsSelected())
                {
                    editor->SetSelected(false);
                    editor->SetSelected(true);
                }
        }
        else
        {
            if (paste->Cancel())
                m_host.Edits().RecordAction(std::move(paste));
            if (ret)
                ret->Discard();
        }
    }

    for (Object* object : hidden)
        object->SetVisibility(true);

    Simulator& simulator = m_host.Level();
    unsigned lastPlatform = INT_MAX;
    const std::vector<Object*>& level = simulator.GetCurrentObjects();
    const auto firstOther =
        std::find_if(level.begin(), level.end(), [](const Object* o) { return !IsLedge(o); });
    if (firstOther != level.end())
        lastPlatform =
            static_cast<unsigned>(std::max<std::ptrdiff_t>(0, (firstOther - level.begin()) - 1));
    for (size_t i = 0; i < dragged.size(); ++i)
    {
        Object* object = dragged[i];
        SetCollisions(object, true);
        simulator.SetObjectIndex(object, i < split ? lastPlatform : INT_MAX);
    }
    copy->ForgetValidSpot();
}
