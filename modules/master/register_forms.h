#pragma once

// The master screens that menus and lists open by program id.
void register_master_forms();
