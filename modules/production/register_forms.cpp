#include "modules/production/register_forms.h"

#include "framework/form_registry.h"

void register_production_forms()
{
}
