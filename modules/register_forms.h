#pragma once

// The business screens that menus and lists open by program id.
void register_modules_forms();
