// Small helpers the menu screens and dialogs share.
#include "screens/ScreenHelpers.h"

#include "gui/ParentExt.h"
#include "gui/Widget.h"
#include "sound/SoundInterpreter.h"
#include "util/StringPool.h"

// Gives menu code shared lookups and a music start that cope with a missing string pool, widget or
// sound interpreter.
std::string ResolveText(const char* id)
{
    const StringPool* pool = StringPool::GetInstance();
    return pool ? pool->Resolve(id) : id;
}

Widget* FindNamedChild(Widget* item, const char* name)
{
    // A null item, or one without a parent extension, counts as having no such child.
    ParentExt* parent = item ? item->GetExt<ParentExt>() : nullptr;
    return parent ? FindWidgetInList(parent->GetChildren(), name) : nullptr;
}

void PlayMenuMusic()
{
    if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
        sound->PlayMusic("FEMusic", 0);
}
