#include "modules/master/register_forms.h"

#include "framework/form_registry.h"

void register_master_forms()
{
}
