// The login name, from the environment or the passwd entry.
#include "platform/LoginName.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::string GetLoginName()
{
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_name ? pw->pw_name : "";
}
