#pragma once

// Registers the letter launcher and the letter-type and template screens, so that menus and lists create
// them by program id; called once at start.
void register_letter_forms();
