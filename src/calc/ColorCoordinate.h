#pragma once

// Colour records shared by the colour calculations.

// One primary or white point: luminance (cd/m2 at full drive) and CIE 1931 x, y.
struct tagSLXY {
    float l = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// Colour coordinates of a screen, cabinet or card.
struct tagSSenderColorCordinate {
    tagSLXY red;
    tagSLXY green;
    tagSLXY blue;
    tagSLXY white;
};

// A colour space without luminances: x, y of red, green, blue and white.
struct tagSSenderTargetCordinate {
    float redX = 0.0f;
    float redY = 0.0f;
    float greenX = 0.0f;
    float greenY = 0.0f;
    float blueX = 0.0f;
    float blueY = 0.0f;
    float whiteX = 0.0f;
    float whiteY = 0.0f;
};

// A chromaticity point: CIE 1931 x, y (or CIE 1960 u, v where stated).
struct SPointF {
    float x = 0.0f;
    float y = 0.0f;
};
