#pragma once

// Registers the special-proxy form and the mail-merge tool under their class names, so that the letter
// launcher and the report centre open them by program id.
void register_sp_forms();
