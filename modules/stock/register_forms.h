#pragma once

// The stock screens that menus open by program id.
void register_stock_forms();
