#pragma once

// Every business screen that menus and lists open by program id, registered once at start.
void register_modules_forms();
