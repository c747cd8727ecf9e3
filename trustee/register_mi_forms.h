#pragma once

// Registers the missing-income letter and its batch screen under their class names, so that the letter
// launcher and the report centre find them by program id.
void register_mi_forms();
