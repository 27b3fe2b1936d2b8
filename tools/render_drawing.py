# SPDX-License-Identifier: GPL-3.0-or-later
"""Renders a DXF drawing to a PNG with ezdxf's drawing add-on (matplotlib),
as docs/drawing.png shows the example's.

    /usr/bin/python3 tools/render_drawing.py FILE.dxf OUT.png [XMIN YMIN XMAX YMAX]
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
from matplotlib import font_manager

import ezdxf
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend


def main(source, target, *window):
    # A Chinese font for the renderer, where the system has one.
    for path in font_manager.findSystemFonts():
        if "wqy-microhei" in path:
            font_manager.fontManager.addfont(path)
            matplotlib.rcParams["font.family"] = font_manager.FontProperties(fname=path).get_name()
    doc = ezdxf.readfile(source)
    fig = plt.figure(figsize=(12, 8), dpi=150)
    ax = fig.add_axes([0, 0, 1, 1])
    context = RenderContext(doc)
    context.set_current_layout(doc.modelspace())
    Frontend(context, MatplotlibBackend(ax)).draw_layout(doc.modelspace(), finalize=True)
    if window:
        x0, y0, x1, y1 = map(float, window)
        ax.set_xlim(x0, x1)
        ax.set_ylim(y0, y1)
    fig.savefig(target, facecolor="black")


if __name__ == "__main__":
    main(*sys.argv[1:])
