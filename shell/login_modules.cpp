/*
 * Holds one LoginModules for the whole process, created on first use; set_login_modules overwrites
 * it with a copy.
 */
#include "shell/login_modules.h"

namespace {

LoginModules &instance()
{
    static LoginModules modules;
    return modules;
}

} // namespace

void set_login_modules(const LoginModules &modules)
{
    instance() = modules;
}

const LoginModules &login_modules()
{
    return instance();
}
