"""Drawing helpers over a cairo context, in picture pixels with y down.

A recipe gets a Pen sized to its picture. Shapes are filled with a soft
top-to-bottom shading of their colour and outlined in the pack's ink, so
every kind of thing shares one line style. Recipes record the parts a level
works with (a needle's tip, a nozzle, a lens) with point(), the parts a
level puts things onto (a wound, a plate's holes) with region(), and may draw
another picture of the pack into a box with picture().
"""

import math

import cairo

from . import style


class Pen:
    def __init__(self, w, h, draw_picture=None):
        self.w, self.h = w, h
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
        self.ctx = cairo.Context(self.surface)
        self.ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        self.ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        self.line = style.line_width(w, h)
        self.points = {}
        self._draw_picture = draw_picture

    # ------------------------------------------------------------ paths
    def rect(self, x, y, w, h, r=0):
        c = self.ctx
        r = max(0.0, min(r, w / 2, h / 2))
        if r <= 0:
            c.rectangle(x, y, w, h)
            return
        c.new_sub_path()
        c.arc(x + w - r, y + r, r, -math.pi / 2, 0)
        c.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
        c.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
        c.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
        c.close_path()

    def ellipse(self, cx, cy, rx, ry):
        c = self.ctx
        if rx <= 0 or ry <= 0:
            return
        c.save()
        c.translate(cx, cy)
        c.scale(rx, ry)
        c.new_sub_path()
        c.arc(0, 0, 1, 0, 2 * math.pi)
        c.restore()

    def circle(self, cx, cy, r):
        self.ellipse(cx, cy, r, r)

    def poly(self, pts, close=True):
        c = self.ctx
        c.move_to(*pts[0])
        for p in pts[1:]:
            c.line_to(*p)
        if close:
            c.close_path()

    def smooth(self, pts, close=True):
        """A closed (or open) curve through the points (Catmull-Rom)."""
        c = self.ctx
        n = len(pts)
        if n < 3:
            return self.poly(pts, close)
        c.move_to(*pts[0])
        count = n if close else n - 1
        for i in range(count):
            p0 = pts[(i - 1) % n] if close or i > 0 else pts[0]
            p1, p2 = pts[i], pts[(i + 1) % n]
            p3 = pts[(i + 2) % n] if close or i + 2 < n else pts[-1]
            c.curve_to(p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6,
                       p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6, p2[0], p2[1])
        if close:
            c.close_path()

    # ------------------------------------------------------------ paint
    def fill(self, colour, alpha=1.0, line=True, shine=True, width=None, ink=None, box=None):
        """Fills the current path with a shaded colour, then outlines it."""
        c = self.ctx
        rgba = style.colour(colour, alpha) if isinstance(colour, str) else colour
        if shine:
            x0, y0, x1, y1 = box or c.fill_extents()
            g = cairo.LinearGradient(x0, y0, x0, max(y1, y0 + 1))
            g.add_color_stop_rgba(0, *style.shade(rgba, 1.22))
            g.add_color_stop_rgba(1, *style.shade(rgba, 0.86))
            c.set_source(g)
        else:
            c.set_source_rgba(*rgba)
        if line:
            c.fill_preserve()
            self.stroke(width, ink, alpha)
        else:
            c.fill()

    def stroke(self, width=None, ink=None, alpha=1.0):
        c = self.ctx
        c.set_source_rgba(*style.colour(ink or "ink", alpha))
        c.set_line_width(width if width is not None else self.line)
        c.stroke()

    def gloss(self, x, y, w, h, alpha=0.55):
        """A white highlight stripe, as light catches a rounded surface."""
        self.rect(x, y, w, h, min(w, h) / 2)
        self.ctx.set_source_rgba(1, 1, 1, alpha)
        self.ctx.fill()

    def line_to(self, pts, colour="ink", width=None, alpha=1.0):
        self.poly(pts, close=False)
        self.ctx.set_source_rgba(*style.colour(colour, alpha))
        self.ctx.set_line_width(width if width is not None else self.line)
        self.ctx.stroke()

    # ------------------------------------------------------------ transforms
    def rotated(self, degrees, cx, cy):
        """Use as `with pen.rotated(a, cx, cy):` to draw turned about a point."""
        pen = self

        class _Turn:
            def __enter__(self):
                pen.ctx.save()
                pen.ctx.translate(cx, cy)
                pen.ctx.rotate(math.radians(degrees))
                pen.ctx.translate(-cx, -cy)

            def __exit__(self, *exc):
                pen.ctx.restore()

        return _Turn()

    # ------------------------------------------------------------ records
    def point(self, name, x, y):
        """Records where a working part was drawn (picture pixels, y down)."""
        self.points[name] = [round(float(x), 2), round(float(y), 2)]

    def region(self, name, polygon):
        """Records a drawn part a level puts things onto (a wound, a plate's
        holes, the scalp, the gums) as a polygon in picture pixels, y down.
        Recording the same name again adds another polygon: the region is
        their union. Saved beside the points as {name: {"region": [...]}}."""
        pts = [[round(float(x), 2), round(float(y), 2)] for x, y in polygon]
        if len(pts) < 3:
            raise ValueError("region %s needs at least three corners" % name)
        entry = self.points.setdefault(name, {"region": []})
        if not isinstance(entry, dict):
            raise ValueError("%s is already a point" % name)
        entry["region"].append(pts)

    def region_box(self, name, x, y, w, h):
        """A region that is a box (picture pixels, y down)."""
        self.region(name, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)])

    def region_ellipse(self, name, cx, cy, rx, ry, corners=24):
        """A region that is an ellipse, as a polygon of `corners` corners."""
        self.region(name, [(cx + rx * math.cos(2 * math.pi * k / corners),
                            cy + ry * math.sin(2 * math.pi * k / corners))
                           for k in range(corners)])

    def picture(self, name, box, alpha=1.0):
        """Draws another picture of the pack, fitted and centred in box."""
        if self._draw_picture is None:
            raise ValueError("no pack to draw %s from" % name)
        img_surface = self._draw_picture(name)
        iw, ih = img_surface.get_width(), img_surface.get_height()
        x, y, w, h = box
        s = min(w / iw, h / ih)
        c = self.ctx
        c.save()
        c.translate(x + (w - iw * s) / 2, y + (h - ih * s) / 2)
        c.scale(s, s)
        c.set_source_surface(img_surface, 0, 0)
        c.get_source().set_filter(cairo.FILTER_GOOD)
        c.paint_with_alpha(alpha)
        c.restore()
