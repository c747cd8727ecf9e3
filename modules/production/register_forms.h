#pragma once

// The production screens that menus and lists open by program id.
void register_production_forms();
