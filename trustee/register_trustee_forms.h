#pragma once

// Registers the trustee document screens and the letter receiver under their class names, so that the
// lists and the menu open them by program id.
void register_trustee_forms();
