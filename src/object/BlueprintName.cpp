// Blueprint name check: a name must stay a plain file name under the objects folder.
#include "object/BlueprintName.h"

namespace
{
bool IsAllowedCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ' ' || c == '.' || c == '/' || c == '-';
}
} // namespace

bool IsSafeBlueprintName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '/')
        return false;
    if (name.find("..") != std::string_view::npos)
        return false;
    for (char c : name)
        if (!IsAllowedCharacter(c))
            return false;
    return true;
}
