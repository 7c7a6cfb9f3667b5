// Where the World's Creators come from.
#include "world/WorldServices.h"

#include "creator/Builder.h"
#include "creator/LevelEditor.h"

std::unique_ptr<LevelEditor> WorldServices::MakeLevelEditor(const CreatorContext& context)
{
    return std::make_unique<LevelEditor>(context);
}

std::unique_ptr<Builder> WorldServices::MakeBuilder(bool custom, const CreatorContext& context)
{
    return std::make_unique<Builder>(custom, context);
}
