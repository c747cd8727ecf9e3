#pragma once

class QWidget;

// The trustee screens speak English whatever the session's language, and so do the message boxes raised
// over them: a box's title and buttons follow its kind in the language of the screen it belongs to.
// A trustee screen marks itself at its creation; a box whose window is such a screen, or holds one (the
// edit host or the report centre with a trustee screen inside), is given the English title and buttons
// of its kind as it shows. The session's language is never switched for it, so every other screen goes
// on speaking the session's language meanwhile.
void speak_english_in_boxes(QWidget *screen);
