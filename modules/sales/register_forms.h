#pragma once

// The sales screens that menus and lists open by program id.
void register_sales_forms();
