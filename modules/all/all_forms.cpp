/*
 * Registers the business screens by calling six modules' registration functions in turn:
 * purchasing, master, sales, production, stock and money.
 */
#include "modules/all/all_forms.h"

#include "modules/master/register_forms.h"
#include "modules/money/register_forms.h"
#include "modules/production/register_forms.h"
#include "modules/purchasing/register_forms.h"
#include "modules/sales/register_forms.h"
#include "modules/stock/register_forms.h"

void register_modules_forms()
{
    register_purchasing_forms();
    register_master_forms();
    register_sales_forms();
    register_production_forms();
    register_stock_forms();
    register_money_forms();
}
