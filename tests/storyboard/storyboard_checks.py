"""What the storyboard checks find in one moment of a level: the scene tree
the runner's `dump` wrote then (and a second one two frames away, to tell
what is moving), against the drawn pack.

- "cut": a tray or in-use picture, a plate or dish, or a hint card that shows
  is cut by the canvas edge by more than CUT_SLACK units (its drawn part, not
  its clear margin), unless it is moving (on its way in or out).
- "background": no background picture covers the whole canvas.
- "placement": a thing the level puts onto the patient (a row of
  tests/storyboard/placements/LEVEL.json) does not land inside the region
  the target picture's recipe recorded (PACK/.points/PICTURE.json); or, for a
  row with "clear", a thing that must stay off it (the knee room's lamp
  beside the leg) lands on it.

A finding is a dict: check, image (the picture, or the placement's "what"),
detail (words for a person).
"""

import fnmatch
import glob
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CANVAS_W, CANVAS_H = 768.0, 1024.0
CUT_SLACK = 6.0  # canvas units a picture's drawn part may reach past an edge
MOVE_SLACK = 0.3  # canvas units a picture may move in two frames and still stand
ALPHA_DRAWN = 24  # a pixel at least this opaque is drawn

# Art tables whose pictures are tools (on the tray, in use), their plates and dishes.
TOOL_TABLES = ("tools_a.json", "tools_b.json")
# Kinds drawn by the tool tables that are not tools but marks on the patient.
NOT_TOOLS = {"liquid_layer", "paste_dab", "lamp_light", "stitched_cut", "tooth_hole",
             "hose_bubble"}
# Kinds of other tables that are checked too: hint cards, dishes, the bandage
# clock, and the pieces a tool carries to a plate (a bone piece, a knee cap).
ALSO_CHECKED = {"hint_card", "dish", "clock", "clock_hand", "long_bone", "knee_cap",
                "held_knee_cap", "skin_piece", "peel"}
# Kinds that are a screen's background.
BACKGROUND_KINDS = {"room", "close_up", "splash", "title_sky", "level_board"}


def load_json(path):
    with open(path, encoding="utf-8") as fh:
        return json.load(fh)


def expand(pattern, ranges, by_value=None):
    """Names of a manifest pattern ("Name_%d.png" with ranges [[1, 4]], or two %d)."""
    out = []
    if len(ranges) == 1:
        for k in range(ranges[0][0], ranges[0][1] + 1):
            out.append(pattern % k)
    elif len(ranges) == 2:
        for i in range(ranges[0][0], ranges[0][1] + 1):
            for j in range(ranges[1][0], ranges[1][1] + 1):
                out.append(pattern % (i, j))
    return out


def art_table(manifest_dir):
    """Picture name -> (table file, art recipe)."""
    out = {}
    for path in sorted(glob.glob(os.path.join(manifest_dir, "art", "*.json"))):
        table = load_json(path)
        name = os.path.basename(path)
        for image, art in table.get("images", {}).items():
            out[image] = (name, art)
        for p in table.get("patterns", []):
            for image in expand(p["pattern"], p["ranges"]):
                out.setdefault(image, (name, p.get("art", {})))
    return out


# ------------------------------------------------------------------ geometry
def walk(node, shown=True, path=()):
    """(node, shown, key) in drawing order; shown: it and its parents visible;
    key: the node's place by the pictures on its way from the root."""
    shown = shown and node.get("visible", True)
    yield node, shown, path
    seen = {}
    for c in node.get("children", []):
        name = (c.get("type", ""), c.get("image", ""))
        k = seen.get(name, 0)
        seen[name] = k + 1
        yield from walk(c, shown, path + (name + (k,),))


def to_canvas(node, px, py):
    """A point of the node's picture (pixels, y down) on the canvas."""
    a, b, c, d, tx, ty = node["world"]
    w, h = node["size"]
    rx, ry, rw, rh = node.get("rect", [0, 0, w, h])
    u = (px - rx) * (w / rw if rw else 1.0)
    v = h - (py - ry) * (h / rh if rh else 1.0)
    fx, fy = node.get("flip", [False, False])
    if fx:
        u = w - u
    if fy:
        v = h - v
    return a * u + c * v + tx, b * u + d * v + ty


def squashed(node):
    """Scaled flat to nothing: it does not show."""
    a, b, c, d = node["world"][:4]
    return abs(a * d - b * c) < 1e-6


def to_picture(node, x, y):
    """A canvas point in the node's picture (pixels, y down); None when the
    node is squashed flat."""
    a, b, c, d, tx, ty = node["world"]
    det = a * d - b * c
    if abs(det) < 1e-9:
        return None
    x, y = x - tx, y - ty
    u = (d * x - c * y) / det
    v = (-b * x + a * y) / det
    w, h = node["size"]
    rx, ry, rw, rh = node.get("rect", [0, 0, w, h])
    fx, fy = node.get("flip", [False, False])
    if fx:
        u = w - u
    if fy:
        v = h - v
    return rx + u * (rw / w if w else 1.0), ry + (h - v) * (rh / h if h else 1.0)


def inside(polygon, x, y):
    """Even-odd rule."""
    hit = False
    n = len(polygon)
    for i in range(n):
        x1, y1 = polygon[i]
        x2, y2 = polygon[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def distance_to(polygon, x, y):
    best = float("inf")
    n = len(polygon)
    for i in range(n):
        x1, y1 = polygon[i]
        x2, y2 = polygon[(i + 1) % n]
        dx, dy = x2 - x1, y2 - y1
        t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) /
                                                   (dx * dx + dy * dy)))
        best = min(best, ((x1 + t * dx - x) ** 2 + (y1 + t * dy - y) ** 2) ** 0.5)
    return best


def same_place(n1, n2):
    w1, w2 = n1.get("world"), n2.get("world")
    if not w1 or not w2:
        return False
    return all(abs(p - q) < 1e-3 for p, q in zip(w1[:4], w2[:4])) and \
        abs(w1[4] - w2[4]) <= MOVE_SLACK and abs(w1[5] - w2[5]) <= MOVE_SLACK


class Checker:
    def __init__(self, pack_dir, manifest_dir=None, placements_dir=None):
        self.pack = os.path.abspath(pack_dir)
        self.art = art_table(manifest_dir or os.path.join(ROOT, "assets", "manifest"))
        self.placements_dir = placements_dir or os.path.join(HERE, "placements")
        self._drawn = {}
        self._regions = {}
        self._rows = {}

    # ---------------------------------------------------------- the pack
    def drawn_box(self, image):
        """The box of the picture's drawn pixels (x0, y0, x1, y1; y down), or
        None when it draws nothing or is not in the pack."""
        if image not in self._drawn:
            box = None
            path = os.path.join(self.pack, image)
            if os.path.exists(path):
                from PIL import Image

                with Image.open(path) as im:
                    alpha = im.convert("RGBA").getchannel("A")
                    box = alpha.point(lambda a: 255 if a >= ALPHA_DRAWN else 0).getbbox()
            self._drawn[image] = box
        return self._drawn[image]

    def picture_size(self, image):
        path = os.path.join(self.pack, image)
        if not os.path.exists(path):
            return None
        from PIL import Image

        with Image.open(path) as im:
            return im.size

    def region(self, image, name):
        """The polygons a picture's recipe recorded as region `name`."""
        key = (image, name)
        if key not in self._regions:
            path = os.path.join(self.pack, ".points", image + ".json")
            polys = None
            if os.path.exists(path):
                entry = load_json(path).get(name)
                if isinstance(entry, dict):
                    polys = entry.get("region")
            self._regions[key] = polys
        return self._regions[key]

    def point(self, image, name):
        """A point a picture's recipe recorded (pixels, y down), or None."""
        path = os.path.join(self.pack, ".points", image + ".json")
        entry = load_json(path).get(name) if os.path.exists(path) else None
        return entry if isinstance(entry, list) and len(entry) == 2 else None

    def placements(self, level):
        if level not in self._rows:
            path = os.path.join(self.placements_dir, level + ".json")
            self._rows[level] = load_json(path) if os.path.exists(path) else []
        return self._rows[level]

    def kind(self, image):
        entry = self.art.get(image)
        return (entry[0], entry[1].get("kind")) if entry else (None, None)

    def checked_for_cuts(self, image):
        table, kind = self.kind(image)
        if kind is None:
            return False
        if table in TOOL_TABLES:
            return kind not in NOT_TOOLS
        return kind in ALSO_CHECKED

    def is_background(self, image):
        table, kind = self.kind(image)
        entry = self.art.get(image)
        return kind in BACKGROUND_KINDS and bool(entry and entry[1].get("full"))

    # ---------------------------------------------------------- the checks
    def bare(self, n):
        """How far (canvas units, by edge) a background node leaves the canvas
        bare; {} when it covers it all, None when it is no background."""
        image = os.path.basename(n.get("image", ""))
        if n.get("opacity", 255) < 255 or not self.is_background(image) or "world" not in n:
            return None
        w, h = n.get("rect", [0, 0] + n["size"])[2:]
        bare = {}
        for cx, cy, names in ((0, 0, ("left", "bottom")), (CANVAS_W, 0, ("right", "bottom")),
                              (CANVAS_W, CANVAS_H, ("right", "top")), (0, CANVAS_H, ("left", "top"))):
            p = to_picture(n, cx, cy)
            if p is None:
                return {"all": CANVAS_H}
            px, py = p
            # how far the corner lies outside the picture, in canvas units
            sx = abs(n["world"][0]) or 1.0
            sy = abs(n["world"][3]) or 1.0
            if px < -1:
                bare[names[0]] = max(bare.get(names[0], 0), -px * sx)
            if px > w + 1:
                bare[names[0]] = max(bare.get(names[0], 0), (px - w) * sx)
            if py > h + 1:
                bare[names[1]] = max(bare.get(names[1], 0), (py - h) * sy)
            if py < -1:
                bare[names[1]] = max(bare.get(names[1], 0), -py * sy)
        return bare

    def cuts(self, tree, pair=None):
        """Checked pictures that show, cut by the canvas edge, standing still.
        What a background drawn later covers whole does not show."""
        out = []
        still = {}
        if pair is not None:
            still = {key: n for n, shown, key in walk(pair["root"]) if shown}
        nodes = list(walk(tree["root"]))
        covered_before = 0
        for i, (n, shown, _) in enumerate(nodes):
            bare = self.bare(n) if shown else None
            if bare is not None and max(bare.values(), default=0) <= CUT_SLACK:
                covered_before = i
        for i, (n, shown, key) in enumerate(nodes):
            image = os.path.basename(n.get("image", ""))
            if i < covered_before:
                continue
            if not shown or n.get("opacity", 255) == 0 or not self.checked_for_cuts(image):
                continue
            box = self.drawn_box(image)
            if not box or "world" not in n:
                continue
            x0, y0, x1, y1 = box
            pts = [to_canvas(n, x, y) for x, y in ((x0, y0), (x1, y0), (x1, y1), (x0, y1))]
            xs, ys = [p[0] for p in pts], [p[1] for p in pts]
            if max(xs) - min(xs) < 1 or max(ys) - min(ys) < 1:
                continue  # squashed flat: not showing
            if max(xs) <= 0 or min(xs) >= CANVAS_W or max(ys) <= 0 or min(ys) >= CANVAS_H:
                continue  # wholly off the canvas: parked or not there yet
            over = {"left": -min(xs), "right": max(xs) - CANVAS_W, "bottom": -min(ys),
                    "top": max(ys) - CANVAS_H}
            edge, by = max(over.items(), key=lambda kv: kv[1])
            if by <= CUT_SLACK:
                continue
            if pair is not None and not (key in still and same_place(n, still[key])):
                continue  # on its way in or out
            out.append({"check": "cut", "image": image,
                        "detail": "%s cut %.0f units at the %s edge" % (image, by, edge)})
        return out

    def background(self, tree):
        """The canvas is covered by one background picture."""
        best = None
        for n, shown, _ in walk(tree["root"]):
            if not shown:
                continue
            bare = self.bare(n)
            if bare is None:
                continue
            if not bare:
                return []
            if best is None or max(bare.values()) < max(best[1].values()):
                best = (os.path.basename(n.get("image", "")), bare)
        if best is None:
            return [{"check": "background", "image": "",
                     "detail": "no background picture shows"}]
        image, bare = best
        where = ", ".join("%.0f units at the %s" % (v, k) for k, v in sorted(bare.items()))
        return [{"check": "background", "image": image,
                 "detail": "%s leaves the canvas bare: %s" % (image, where)}]

    def placement(self, level, tree, patient=None):
        """Each row's things inside its target's region. Returns (findings,
        the rows that found both a thing and its target)."""
        out, checked = [], set()
        shown_nodes = [(n, os.path.basename(n.get("image", "")), key) for n, shown, key in
                       walk(tree["root"]) if shown and n.get("opacity", 255) > 0 and "world" in n]
        for row in self.placements(level):
            if patient and patient not in row.get("patients", [1, 2, 3, 4]):
                continue
            # "onto" may be a pattern (a target whose picture changes step by step)
            targets = [n for n, image, _ in shown_nodes if fnmatch.fnmatchcase(image, row["onto"])]
            # "parent": the kind of node a thing must hang from to count (a
            # bolt counts once it is in the zoom view, not while carried)
            things = [n for n, image, key in shown_nodes
                      if any(fnmatch.fnmatchcase(image, p) for p in row["things"]) and
                      ("parent" not in row or (len(key) >= 2 and key[-2][0] == row["parent"])) and
                      not squashed(n)]
            if not targets or not things:
                continue
            regions = {id(n): self.region(os.path.basename(n.get("image", "")), row["region"])
                       for n in targets}
            bare = [n for n in targets if not regions[id(n)]]
            if bare:
                out.append({"check": "placement", "image": row["what"],
                            "detail": "%s recorded no region \"%s\"" % (
                                os.path.basename(bare[0].get("image", "")), row["region"])})
                continue
            checked.add(row["what"])
            fx, fy = row.get("at", [0.5, 0.5])
            for t in things:
                w, h = t["rect"][2:] if "rect" in t else t["size"]
                rx, ry = (t["rect"][:2] if "rect" in t else [0, 0])
                if "point" in row:
                    # a point the thing's own recipe recorded
                    at = self.point(os.path.basename(t.get("image", "")), row["point"])
                    if at is None:
                        out.append({"check": "placement", "image": row["what"],
                                    "detail": "%s recorded no point \"%s\"" % (
                                        os.path.basename(t.get("image", "")), row["point"])})
                        break
                    x, y = to_canvas(t, *at)
                    if not (0 <= x <= CANVAS_W and 0 <= y <= CANVAS_H):
                        continue  # parked off the screen: not on the patient now
                else:
                    x, y = to_canvas(t, rx + fx * w, ry + fy * h)
                best = None
                for target in targets:
                    p = to_picture(target, x, y)
                    polys = regions[id(target)]
                    if p is None:
                        continue
                    d = min(0.0 if inside(poly, *p) else distance_to(poly, *p) for poly in polys)
                    if row.get("clear") and any(inside(poly, *p) for poly in polys):
                        d = -1.0  # "clear": the point must stay off the region
                    best = d if best is None else min(best, d)
                if row.get("clear"):
                    if best is not None and best >= 0:
                        continue
                    out.append({"check": "placement", "image": row["what"],
                                "detail": "%s at (%.0f, %.0f) lies on %s's %s" % (
                                    os.path.basename(t.get("image", "")), x, y, row["onto"],
                                    row["region"])})
                    break
                if best is None or best > row.get("within", 0):
                    out.append({"check": "placement", "image": row["what"],
                                "detail": "%s at (%.0f, %.0f) is %.0f pixels off %s's %s" % (
                                    os.path.basename(t.get("image", "")), x, y,
                                    best if best is not None else -1, row["onto"],
                                    row["region"])})
                    break  # one finding per row and moment
        return out, checked

    def findings(self, level, tree, pair=None, patient=None):
        found = self.cuts(tree, pair) + self.background(tree)
        found += self.placement(level, tree, patient)[0]
        return found
