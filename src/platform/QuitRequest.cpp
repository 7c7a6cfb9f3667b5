// The quit request's event type.
#include "platform/QuitRequest.h"

#include <SDL2/SDL.h>

namespace
{
uint32_t g_eventType = static_cast<uint32_t>(-1);
} // namespace

uint32_t QuitRequest::Register()
{
    g_eventType = SDL_RegisterEvents(1);
    return g_eventType;
}

uint32_t QuitRequest::GetEventType()
{
    return g_eventType;
}
