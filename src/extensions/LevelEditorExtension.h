// The level-editor extension: what the two creator modes know and show of a placeable object
// (locks, hints, rotation steps, selection) and its animations while the level is built: the
// selection pop, the hint wobble and the slide to a place.
#pragma once

#include "extensions/CreatorKind.h"
#include "fxengine/FXHandle.h"
#include "math/Vector2F.h"
#include "object/ExtensionType.h"
#include "object/ObjectExtension.h"

#include <functional>
#include <memory>

// What the extension needs of the current creator; installed by the creator while it lives.
struct LevelEditorServices
{
    // Which Creator is in charge; kNone when none is installed.
    CreatorKind Kind() const { return creatorKind ? creatorKind() : CreatorKind::kNone; }

    std::function<CreatorKind()> creatorKind;
    // The object lies over the creator's toolbar.
    std::function<bool(Object*)> isOverToolbar;
    // The object goes back into the toolbar and leaves the level.
    std::function<void(Object*)> returnToToolbar;
    // The Creator that installed these (it empties them when it goes, unless another has
    // installed its own since).
    const void* owner = nullptr;
    static LevelEditorServices& Get();
};

class LevelEditorExtension final : public ObjectExtension<ET_LevelEditor>
{
public:
    static constexpr float kPopTime = 0.1f;  // seconds per half of the selection pop
    static constexpr float kPopScale = 0.2f; // extra scale at the top of the pop

    explicit LevelEditorExtension(Object* owner) : ObjectExtension(owner) {}

    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* newOwner) const override;
    void Update(Fixed) override {}
    void UpdateInactive(Fixed dt) override;
    bool DoesNotNeedUpdate() const override { return true; }
    // "LevelEditor" = { immobile, locked, hintable }.
    void Save(LuaTable& table) override;
    void Load(LuaTable& table) override;
    // No rotation, scale factor 1, highlight stopped, a slide finished, the pop ended.
    void Reset() override;

    bool IsLocked() const { return m_locked; }
    // The blueprint's parameters declare the object locked (the editor offers no lock).
    bool IsLockedByBlueprint() const { return m_lockedAsLoaded; }
    bool IsImmobile() const { return m_immobile; }
    bool IsSelected() const { return m_selected; }
    bool IsHintable() const { return m_hintable; }
    bool IsMainCharacter() const { return m_mainCharacter; }
    bool IsRotateableOnlyInEditor() const { return m_rotateableOnlyInEditor; }
    bool IsSliding() const { return m_sliding; }
    bool IsDragging() const { return m_dragging; }
    bool CanRotate() const { return m_rotateDivisions >= 0; }
    int GetRotateDivisions() const { return m_rotateDivisions < 0 ? 0 : m_rotateDivisions; }
    float GetSelectionRadiusK() const { return m_selectionRadiusK; }
    float GetSelectionCircleRadius() const { return m_selectionCircleRadius; }
    float GetScaleFactor() const { return m_scaleFactor; }
    float GetRotation() const { return m_rotation; }
    void SetLocked(bool locked) { m_locked = locked; }
    void SetHintable(bool hintable) { m_hintable = hintable; }
    void SetDragging(bool dragging) { m_dragging = dragging; }
    void SetRotating(bool rotating) { m_rotating = rotating; }
    // Degrees of the hint wobble and its speed in degrees per update.
    void SetHoverRotateExtent(float degrees) { m_hoverRotateExtent = degrees; }
    void SetHoverRotateSpeed(float degrees) { m_hoverRotateSpeed = degrees; }
    // The owner is shown by a widget (Object::IsShownInWidget): it never lights up.
    bool IsGuiObject() const;
    void SetSlideActive(bool active) { m_afterSlide = active; }
    // A change to true starts the pop.
    void SetSelected(bool selected);
    void ResetState() { Reset(); }
    void StopEffects();
    // The red cross, only in the level editor.
    void ShowXMark(bool show);
    void ShowMoveGhost(bool show, const Vector2F& position, const Vector2F& facing);
    void ShowMoveGhostHere(bool show, const Vector2F& position);
    // The running selection highlight and move ghost (empty when none runs).
    const FXHandle& GetHighlightEffect() const { return m_highlight; }
    const FXHandle& GetMoveGhost() const { return m_ghost; }
    void StartSlide(const Vector2F& target, const Vector2F& targetFacing);
    // Ends a running slide at its target.
    void StopSlide();
    // After a slide ended: an object left over the toolbar goes back into it.
    void CheckDropOnToolbar();

private:
    void SetRotation(float radians);
    void SetScaleFactor(float factor);
    void UpdateSlide(Fixed dt);
    void UpdateHighlight();

    bool m_locked = false;
    bool m_immobile = false;
    bool m_selected = false;
    bool m_dragging = false;
    bool m_rotating = false;
    bool m_hintable = false;
    bool m_mainCharacter = false;
    int m_rotateDivisions = -1;
    bool m_rotateableOnlyInEditor = false;
    float m_hoverRotateExtent = 0.0f;
    float m_hoverRotateSpeed = 0.0f;
    float m_selectionRadiusK = 1.0f;
    float m_selectionCircleRadius = 0.0f;
    Fixed m_slideLockRadius = Fixed(2);
    Fixed m_maxSlideSpeed;
    Fixed m_minSlideSpeed = Fixed(10);
    Fixed m_slideSpeedK = Fixed::FromRaw(static_cast<int64_t>(0.8f * 4294967296.0));
    bool m_lockedAsLoaded = false;
    float m_popGrowTime = 0.0f;
    float m_popShrinkTime = 0.0f;
    float m_popScale = kPopScale;
    bool m_wobbleBack = false;
    bool m_sliding = false;
    Vector2F m_slideTarget;
    Vector2F m_slideTargetFacing;
    bool m_afterSlide = false;
    float m_rotation = 0.0f;
    float m_scaleFactor = 1.0f;
    FXHandle m_cross;
    FXHandle m_highlight;
    FXHandle m_ghost;
};
