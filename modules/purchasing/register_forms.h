#pragma once

// The purchasing screens that menus and lists open by program id.
void register_purchasing_forms();
