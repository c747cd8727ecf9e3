#pragma once

// The rules of the main menu that need no window.

// True when the low-stock warning has something to list at start: asks the warning screen's own
// procedure, so that the warning opens exactly when it lists a row.
bool low_stock_at_start();
