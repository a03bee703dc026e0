"""The pack's drawing recipes: one function per kind of thing.

A picture's recipe in the manifest names its kind and parameters under
"art" (the art tables in manifest/art/ fill it in):

    "Armview_Bud.png": {"size": [24, 90], ..., "art": {"kind": "cotton_bud", "tip": "top"}}

Each module of this package registers its kinds with @kind("name"). A kind
function gets the Pen (sized to the picture) and the art parameters and
draws; it records the parts a level works with by pen.point(name, x, y).
Everything is drawn with cairo, which gives the same bytes for the same
recipe on every run.
"""

import hashlib
import importlib
import inspect
import os
import pkgutil

KINDS = {}
_loaded = False


def kind(name):
    def register(fn):
        if name in KINDS:
            raise ValueError("art kind %s registered twice" % name)
        KINDS[name] = fn
        return fn

    return register


def load_kinds():
    global _loaded
    if not _loaded:
        here = os.path.dirname(__file__)
        for mod in sorted(m.name for m in pkgutil.iter_modules([here])):
            if mod not in ("pen", "style"):
                importlib.import_module(__name__ + "." + mod)
        _loaded = True
    return KINDS


_source_hashes = {}


def _file_hash(path):
    if path not in _source_hashes:
        with open(path, "rb") as fh:
            _source_hashes[path] = hashlib.sha256(fh.read()).hexdigest()[:16]
    return _source_hashes[path]


def _modules_used(module, seen):
    """The module and every module of this package it takes names from."""
    if module.__name__ in seen:
        return
    seen[module.__name__] = module
    for value in vars(module).values():
        owner = value if inspect.ismodule(value) else inspect.getmodule(value)
        if owner is not None and owner.__name__.startswith(__name__ + "."):
            _modules_used(owner, seen)


def kind_version(name):
    """Changes when the code that draws this kind changes (its module, the
    modules of this package it uses, the pen and the style), so only that
    kind's pictures are redrawn."""
    kinds = load_kinds()
    if name not in kinds:
        raise ValueError("unknown art kind %s" % name)
    import sys

    seen = {}
    _modules_used(sys.modules[kinds[name].__module__], seen)
    for always in ("pen", "style"):
        _modules_used(importlib.import_module(__name__ + "." + always), seen)
    return "-".join(_file_hash(inspect.getsourcefile(seen[m])) for m in sorted(seen))


def pictures_used(art):
    """Names of other pack pictures an art recipe draws inside itself."""
    out = []

    def walk(v):
        if isinstance(v, dict):
            if isinstance(v.get("picture"), str):
                out.append(v["picture"])
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)

    walk(art)
    return out


def _surface_of(img):
    """A cairo surface holding a PIL picture (cairo keeps premultiplied BGRA)."""
    import cairo

    rgba = img.convert("RGBA")
    w, h = rgba.size
    data = bytearray(rgba.tobytes("raw", "BGRa"))
    return cairo.ImageSurface.create_for_data(data, cairo.FORMAT_ARGB32, w, h, w * 4)


def draw_surface(recipe, lookup=None, depth=0, plain=None):
    """Draws one picture; returns (cairo surface, recorded points).

    lookup(name) returns another picture's recipe, for kinds that show one
    picture inside another (a hint card showing its tool); plain(recipe)
    draws a picture that has no art recipe yet, as a PIL image."""
    kinds = load_kinds()
    art = recipe["art"]
    w, h = recipe["size"]
    if art["kind"] not in kinds:
        raise ValueError("unknown art kind %s" % art["kind"])
    if depth > 4:
        raise ValueError("pictures drawn inside each other too deeply")

    def inner(name):
        if lookup is None:
            raise ValueError("no pack to draw %s from" % name)
        sub = lookup(name)
        if sub is None:
            raise ValueError("no picture %s in the pack" % name)
        if "art" not in sub:
            if plain is None:
                raise ValueError("picture %s is not drawn by a recipe" % name)
            return _surface_of(plain(sub))
        return draw_surface(sub, lookup, depth + 1, plain)[0]

    from .pen import Pen  # cairo is needed only to draw

    drawn = art.get("drawn_at")
    if drawn and list(drawn) != [w, h]:
        # Drawn at "drawn_at" [w, h] in the middle of a bigger picture whose
        # edges continue the drawing's outer rows and columns: a background
        # that a tall layout lifts still covers the canvas, and everything in
        # it stays where the smaller drawing had it.
        import cairo

        dw, dh = int(drawn[0]), int(drawn[1])
        if dw > w or dh > h:
            raise ValueError("drawn_at %dx%d is bigger than the picture %dx%d" % (dw, dh, w, h))
        pen = Pen(dw, dh, inner)
        kinds[art["kind"]](pen, art)
        pen.surface.flush()
        ox, oy = (w - dw) / 2.0, (h - dh) / 2.0
        out = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
        ctx = cairo.Context(out)
        pattern = cairo.SurfacePattern(pen.surface)
        pattern.set_extend(cairo.EXTEND_PAD)
        pattern.set_filter(cairo.FILTER_NEAREST)
        m = cairo.Matrix()
        m.translate(-ox, -oy)
        pattern.set_matrix(m)
        ctx.set_source(pattern)
        ctx.paint()
        out.flush()
        points = {}
        for name, p in pen.points.items():
            if isinstance(p, dict):
                points[name] = {"region": [[[x + ox, y + oy] for x, y in poly]
                                           for poly in p["region"]]}
            else:
                points[name] = [p[0] + ox, p[1] + oy]
        return out, points

    pen = Pen(w, h, inner)
    kinds[art["kind"]](pen, art)
    pen.surface.flush()
    return pen.surface, pen.points


def draw(recipe, lookup=None, plain=None):
    """The picture as a straight-alpha PIL image, and its recorded points."""
    from PIL import Image

    surface, points = draw_surface(recipe, lookup, plain=plain)
    w, h = surface.get_width(), surface.get_height()
    data = bytes(surface.get_data())
    stride = surface.get_stride()
    img = Image.frombuffer("RGBA", (w, h), data, "raw", "BGRa", stride, 1)
    return img.copy(), points
