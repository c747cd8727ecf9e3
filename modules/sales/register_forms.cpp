#include "modules/sales/register_forms.h"

#include "framework/form_registry.h"

void register_sales_forms()
{
}
