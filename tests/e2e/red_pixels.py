#!/usr/bin/python3
"""Prints how many pixels of a rectangle of the screen are red, as the spelling marks are drawn.

    red_pixels.py x y width height   the rectangle in the root window's pixels
"""
import sys

from Xlib import X, display


def main():
    x, y, width, height = (int(v) for v in sys.argv[1:5])
    d = display.Display()
    root = d.screen().root
    image = root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    # 32 bits a pixel, blue, green, red, unused, on the X servers the tests run (Xvfb at depth 24).
    red = 0
    for i in range(0, len(data) - 3, 4):
        b, g, r = data[i], data[i + 1], data[i + 2]
        # The wavy line is drawn smoothed: its pixels are red blended with the white behind it.
        if r > 200 and g < 150 and b < 150:
            red += 1
    print(red)


if __name__ == "__main__":
    main()
