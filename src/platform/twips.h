#pragma once

// Twips to pixels (÷ 15) for laying windows out as they are drawn.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kv {

// Window and control sizes are given in twips; 15 twips make one pixel.
constexpr int TwipsPerPixel = 15;

constexpr int px(int twips)
{
    return twips >= 0 ? (twips + TwipsPerPixel / 2) / TwipsPerPixel
                      : -((-twips + TwipsPerPixel / 2) / TwipsPerPixel);
}
constexpr int twipsOf(int pixels)
{
    return pixels * TwipsPerPixel;
}
inline QRect pxRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}
inline QSize pxSize(int width, int height)
{
    return QSize(px(width), px(height));
}

} // namespace kv
