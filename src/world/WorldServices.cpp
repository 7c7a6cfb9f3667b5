// Where the World's Creators come from.
#include "world/WorldServices.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"

// Pairs the caller's context with the maker of one mode, level editor or Builder. Both methods are
// virtual, so a derived service can substitute its own Creator.
std::unique_ptr<Creator> WorldServices::MakeLevelEditor(const CreatorContext& context)
{
    return std::make_unique<Creator>(context, LevelEditor::Maker());
}

std::unique_ptr<Creator> WorldServices::MakeBuilder(bool custom, const CreatorContext& context)
{
    return std::make_unique<Creator>(context, Builder::Maker(custom));
}
