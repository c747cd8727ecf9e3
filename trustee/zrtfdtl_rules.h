#pragma once

#include <QString>

// A letter template is kept as the rich text the word processor wrote, and edited here as its plain
// text. A text editor keeps lines, not line ends: what it shows of "a\r\nb" is "a\nb". So a template is
// stored back exactly as it was loaded unless the clerk changed what the editor showed, and a changed
// one gets the line ends of the text it was loaded from (carriage return and line feed, a lone carriage
// return, else a line feed). Every other character goes through as it is.

// The text to store. loaded: the stored text the editor was filled with; shown: what the editor gave
// back right after loading it; edited: what it gives back now (both with line feeds between lines).
QString template_text_to_store(const QString &loaded, const QString &shown, const QString &edited);

// The line end a changed template is stored with: that of the text it was loaded from.
QString template_line_end(const QString &loaded);
