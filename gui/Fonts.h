#pragma once

#include <QFont>

// The faces of the original's layout, in pixel heights: a sans face where it
// used "MS Sans Serif" and a monospaced one where it used "Fixedsys".
namespace fonts {

inline QFont sans(int pixelHeight)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

inline QFont fixed()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    return font;
}

} // namespace fonts
