#pragma once

// The cash, payable and receivable screens that menus and lists open by program id, and the lists'
// refusal to delete or cancel a payable or receivable another document wrote.
void register_money_forms();
