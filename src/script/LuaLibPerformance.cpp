// The Performance script library: profiling markers that scripts may call and that do nothing.
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

namespace
{
void ProfileMarker(const char*) {}

class LuaLibPerformance : public LuaLib<LuaLibPerformance>
{
public:
    void Register(LuaTable& table) override
    {
        Script::Module(table.GetState())
            .Def<&ProfileMarker>("Profile_Start")
            .Def<&ProfileMarker>("Profile_Stop");
    }
};
} // namespace

void CreateLuaLibPerformance()
{
    if (LuaLibManager* manager = LuaLibManager::GetInstance())
        manager->SetLibrary(std::make_unique<LuaLibPerformance>(), LuaLibManager::kPerformance);
}
