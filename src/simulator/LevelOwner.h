// What a running level tells its owner, and asks of it, while a run plays: the hero's loss,
// which the owner's Creator counts down to before it looks at the hero, and whether the level
// belongs to a story hub.
#pragma once

class LevelOwner
{
public:
    // How the hero was lost: it left the world (looked at after the short countdown) or was
    // eaten (after the long one).
    enum class HeroLoss
    {
        LeftTheWorld,
        Eaten
    };
    virtual void OnHeroLost(HeroLoss loss) = 0;
    // Whether the level is one of a story hub (neither the editor's nor the workshop's).
    virtual bool IsStoryHub() const = 0;

protected:
    ~LevelOwner() = default;
};
