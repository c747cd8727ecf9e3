#pragma once

#include <QColor>
#include <QPalette>

// The program's colours: the style's own, with the texts of disabled controls ("For Receiver Only", a
// greyed caption) dark enough to read.

// The contrast of two colours as the accessibility guidelines measure it: 1 (the same) to 21 (black on
// white).
double contrast_ratio(const QColor &a, const QColor &b);

// The least contrast a disabled text keeps against its background.
inline constexpr double kDisabledTextContrast = 4.5;

// base with every disabled text colour (window text, text, button text, placeholder) darkened, keeping its
// hue, until it reaches kDisabledTextContrast against the disabled window, base and button colours.
QPalette readable_palette(const QPalette &base);

// Gives the application readable_palette of its own.
void apply_readable_palette();
