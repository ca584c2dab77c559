#!/usr/bin/env python3
"""Draws the application's images into resources/ (name.png at 1x, name@2x.png at 2x).

Standard library only. Shapes are signed-distance functions in points; edge pixels are
sampled 4x4 and averaged. Output is deterministic.

  python3 tools/make-resources/make_resources.py            write resources/
  python3 tools/make-resources/make_resources.py --check    decode resources/ and compare
  python3 tools/make-resources/make_resources.py --sheet F  also write a contact sheet to F
"""

import argparse
import math
import os
import random
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis

# ---------------------------------------------------------------- colours


def hexc(h, a=1.0):
    h = h.lstrip('#')
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)


def mix(c0, c1, t):
    return tuple(c0[i] + (c1[i] - c0[i]) * t for i in range(4))


def with_alpha(c, a):
    return (c[0], c[1], c[2], c[3] * a)


def stops_at(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 1.0)
    return stops[-1][1]


def vgrad(y0, y1, *stops):
    """Vertical gradient; stops are (fraction, colour) or just colours spread evenly."""
    if len(stops[0]) != 2:
        n = len(stops) - 1
        stops = [(i / n, c) for i, c in enumerate(stops)]
    return lambda x, y: stops_at(stops, (y - y0) / (y1 - y0))


WHITE = hexc('ffffff')
INK = hexc('5b5248')          # line icons
INK_DARK = hexc('453d34')     # glyphs on buttons
BURNT = hexc('b0520a')        # outline of highlighted icons
AMBER_TOP = hexc('ffc35a')
AMBER_BOTTOM = hexc('ee8614')
AMBER = vgrad(4.0, 26.0, AMBER_TOP, AMBER_BOTTOM)
EMBOSS = hexc('ffffff', 0.55)  # light line under glyphs sunk into a button

# ---------------------------------------------------------------- shapes


class Shape:
    """A signed distance in points (negative inside) and a bounding box."""

    def __init__(self, d, bbox):
        self.d = d
        self.bbox = bbox

    def __or__(self, o):
        a, b = self.d, o.d
        return Shape(lambda x, y: min(a(x, y), b(x, y)), _bunion(self.bbox, o.bbox))

    def __and__(self, o):
        a, b = self.d, o.d
        return Shape(lambda x, y: max(a(x, y), b(x, y)), _binter(self.bbox, o.bbox))

    def __sub__(self, o):
        a, b = self.d, o.d
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.bbox)

    def grow(self, r):
        a = self.d
        return Shape(lambda x, y: a(x, y) - r, _bgrow(self.bbox, r))

    def outline(self, w):
        a, h = self.d, w / 2.0
        return Shape(lambda x, y: abs(a(x, y)) - h, _bgrow(self.bbox, h))

    def moved(self, dx, dy):
        a = self.d
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: a(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))

    def mirrored(self, w):
        """Mirror left-right within a canvas w points wide."""
        a = self.d
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: a(w - x, y), (w - x1, y0, w - x0, y1))


def _bunion(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _binter(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def _bgrow(b, r):
    return (b[0] - r, b[1] - r, b[2] + r, b[3] + r)


def rect(x0, y0, x1, y1):
    return rrect(x0, y0, x1, y1, 0.0)


def rrect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        return math.hypot(ox, oy) + min(max(qx, qy), 0.0) - r
    return Shape(d, (x0, y0, x1, y1))


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    m = min(rx, ry)
    return Shape(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * m,
                 (cx - rx, cy - ry, cx + rx, cy + ry))


def polygon(pts):
    edges = [(pts[i], pts[(i + 1) % len(pts)]) for i in range(len(pts))]
    pre = []
    for (ax, ay), (bx, by) in edges:
        ex, ey = bx - ax, by - ay
        pre.append((ax, ay, bx, by, ex, ey, 1.0 / (ex * ex + ey * ey)))

    def d(x, y):
        best = 1e30
        inside = False
        for ax, ay, bx, by, ex, ey, il in pre:
            wx, wy = x - ax, y - ay
            t = (wx * ex + wy * ey) * il
            t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
            dx, dy = wx - ex * t, wy - ey * t
            dd = dx * dx + dy * dy
            if dd < best:
                best = dd
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        r = math.sqrt(best)
        return -r if inside else r
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(d, (min(xs), min(ys), max(xs), max(ys)))


def polyline(pts, w):
    """An open path stroked with round caps and joins."""
    segs = []
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        ex, ey = bx - ax, by - ay
        ll = ex * ex + ey * ey
        segs.append((ax, ay, ex, ey, 1.0 / ll if ll else 0.0))
    h = w / 2.0

    def d(x, y):
        best = 1e30
        for ax, ay, ex, ey, il in segs:
            wx, wy = x - ax, y - ay
            t = (wx * ex + wy * ey) * il
            t = 0.0 if t < 0.0 else (1.0 if t > 1.0 else t)
            dx, dy = wx - ex * t, wy - ey * t
            dd = dx * dx + dy * dy
            if dd < best:
                best = dd
        return math.sqrt(best) - h
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return Shape(d, (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h))


def arc(cx, cy, rx, ry, a0, a1, step=6.0):
    """Points along an ellipse arc; angles in degrees, 0 to the right, 90 downwards."""
    n = max(2, int(abs(a1 - a0) / step) + 1)
    out = []
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        out.append((cx + rx * math.cos(a), cy + ry * math.sin(a)))
    return out


def star_points(cx, cy, r_out, r_in, n=5):
    pts = []
    for i in range(2 * n):
        a = math.radians(-90 + 180.0 * i / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def union(*shapes):
    s = shapes[0]
    for o in shapes[1:]:
        s = s | o
    return s

# ---------------------------------------------------------------- canvas


class Canvas:
    """Premultiplied RGBA floats, w x h points at the given scale."""

    def __init__(self, w, h, scale):
        self.w, self.h, self.s = w, h, scale
        self.pw, self.ph = int(round(w * scale)), int(round(h * scale))
        self.px = [0.0] * (self.pw * self.ph * 4)
        k = 1.0 / (SS * scale)
        self.offs = [((i + 0.5) * k, (j + 0.5) * k) for j in range(SS) for i in range(SS)]

    def _range(self, bbox, pad):
        s = self.s
        i0 = max(0, int(math.floor((bbox[0] - pad) * s)))
        j0 = max(0, int(math.floor((bbox[1] - pad) * s)))
        i1 = min(self.pw, int(math.ceil((bbox[2] + pad) * s)))
        j1 = min(self.ph, int(math.ceil((bbox[3] + pad) * s)))
        return i0, j0, i1, j1

    def _blend(self, idx, c, a):
        if a <= 0.0:
            return
        px = self.px
        sa = c[3] * a
        inv = 1.0 - sa
        px[idx] = c[0] * sa + px[idx] * inv
        px[idx + 1] = c[1] * sa + px[idx + 1] * inv
        px[idx + 2] = c[2] * sa + px[idx + 2] * inv
        px[idx + 3] = sa + px[idx + 3] * inv

    def fill(self, shape, paint, opacity=1.0):
        s = self.s
        inv_s = 1.0 / s
        half = 0.75 * inv_s  # beyond the pixel's half diagonal
        d = shape.d
        solid = not callable(paint)
        i0, j0, i1, j1 = self._range(shape.bbox, inv_s)
        offs = self.offs
        n = float(len(offs))
        for j in range(j0, j1):
            y0 = j * inv_s
            yc = y0 + 0.5 * inv_s
            for i in range(i0, i1):
                x0 = i * inv_s
                xc = x0 + 0.5 * inv_s
                dc = d(xc, yc)
                if dc > half:
                    continue
                if dc < -half:
                    cov = 1.0
                else:
                    cov = sum(1 for ox, oy in offs if d(x0 + ox, y0 + oy) < 0.0) / n
                    if cov == 0.0:
                        continue
                c = paint if solid else paint(xc, yc)
                self._blend((j * self.pw + i) * 4, c, cov * opacity)

    def shadow(self, shape, colour, blur, dx=0.0, dy=0.0):
        """A soft copy of the shape, offset and blurred by about `blur` points."""
        s = self.s
        inv_s = 1.0 / s
        d = shape.d
        b = max(blur, 0.5 * inv_s)
        x0, y0, x1, y1 = shape.bbox
        i0, j0, i1, j1 = self._range((x0 + dx, y0 + dy, x1 + dx, y1 + dy), b + inv_s)
        for j in range(j0, j1):
            yc = (j + 0.5) * inv_s - dy
            for i in range(i0, i1):
                xc = (i + 0.5) * inv_s - dx
                t = 0.5 - d(xc, yc) / (2.0 * b)
                if t <= 0.0:
                    continue
                t = 1.0 if t >= 1.0 else t * t * (3.0 - 2.0 * t)
                self._blend((j * self.pw + i) * 4, colour, t)

    def put(self, i, j, c):
        k = (j * self.pw + i) * 4
        a = c[3]
        self.px[k:k + 4] = [c[0] * a, c[1] * a, c[2] * a, a]

    def rgba8(self):
        out = bytearray(self.pw * self.ph * 4)
        px = self.px
        for k in range(0, len(px), 4):
            a = px[k + 3]
            if a <= 0.0:
                continue
            a = min(a, 1.0)
            a8 = int(a * 255.0 + 0.5)
            if a8 == 0:
                continue
            for c in range(3):
                v = px[k + c] / a
                out[k + c] = max(0, min(255, int(v * 255.0 + 0.5)))
            out[k + 3] = a8
        return bytes(out)

# ---------------------------------------------------------------- PNG


def png_bytes(w, h, rgba):
    stride = w * 4
    raw = bytearray()
    prev = bytes(stride)
    for y in range(h):
        row = rgba[y * stride:(y + 1) * stride]
        best = None
        for ft in range(5):
            f = _filter(ft, row, prev)
            score = sum(v if v < 128 else 256 - v for v in f)
            if best is None or score < best[0]:
                best = (score, ft, f)
        raw.append(best[1])
        raw += best[2]
        prev = row

    def chunk(tag, data):
        return (struct.pack('>I', len(data)) + tag + data
                + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff))
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter(ft, row, prev):
    n = len(row)
    out = bytearray(n)
    for i in range(n):
        a = row[i - 4] if i >= 4 else 0
        b = prev[i]
        c = prev[i - 4] if i >= 4 else 0
        if ft == 0:
            p = 0
        elif ft == 1:
            p = a
        elif ft == 2:
            p = b
        elif ft == 3:
            p = (a + b) >> 1
        else:
            p = _paeth(a, b, c)
        out[i] = (row[i] - p) & 0xff
    return out


def png_decode(data):
    """Checks signature, chunk CRCs and layout; returns (w, h, colour type, depth, rgba)."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('bad signature')
    pos, idat, ihdr, ended = 8, b'', None, False
    while pos < len(data):
        if ended:
            raise ValueError('data after IEND')
        if pos + 12 > len(data):
            raise ValueError('truncated chunk')
        n, = struct.unpack('>I', data[pos:pos + 4])
        if pos + 12 + n > len(data):
            raise ValueError('truncated chunk')
        tag = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        crc, = struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])
        if zlib.crc32(tag + body) & 0xffffffff != crc:
            raise ValueError('bad CRC in ' + tag.decode('latin-1'))
        if tag == b'IHDR':
            ihdr = struct.unpack('>IIBBBBB', body)
        elif tag == b'IDAT':
            idat += body
        elif tag == b'IEND':
            ended = True
        pos += 12 + n
    if ihdr is None or not ended:
        raise ValueError('missing IHDR or IEND')
    w, h, depth, ctype, comp, filt, inter = ihdr
    if (depth, ctype, comp, filt, inter) != (8, 6, 0, 0, 0):
        raise ValueError('not 8-bit RGBA, non-interlaced')
    raw = zlib.decompress(idat)
    stride = w * 4
    if len(raw) != h * (stride + 1):
        raise ValueError('wrong data length')
    out = bytearray()
    prev = bytearray(stride)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        f = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        row = bytearray(stride)
        for i in range(stride):
            a = row[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            p = [0, a, b, (a + b) >> 1, _paeth(a, b, c)][ft]
            row[i] = (f[i] + p) & 0xff
        out += row
        prev = row
    return w, h, ctype, depth, bytes(out)

# ---------------------------------------------------------------- stroke font

# Capitals and digits for file-type labels, on a grid 6 units high; (width, strokes).
GLYPHS = {
    'A': (4.2, [[(0, 6), (2.1, 0), (4.2, 6)], [(0.8, 4.1), (3.4, 4.1)]]),
    'B': (3.8, [[(2.3, 3), (0, 3), (0, 0), (2.3, 0)] + arc(2.3, 1.5, 1.3, 1.5, -90, 90),
                [(0, 3), (0, 6), (2.4, 6)] + arc(2.4, 4.5, 1.4, 1.5, 90, -90) + [(2.3, 3)]]),
    'C': (4.0, [arc(2.2, 3, 2.1, 3, -40, -320)]),
    'D': (4.1, [[(1.6, 0), (0, 0), (0, 6), (1.6, 6)] + arc(1.6, 3, 2.5, 3, 90, -90)]),
    'E': (3.4, [[(3.4, 0), (0, 0), (0, 6), (3.4, 6)], [(0, 3), (2.8, 3)]]),
    'F': (3.3, [[(3.3, 0), (0, 0), (0, 6)], [(0, 3), (2.7, 3)]]),
    'G': (4.2, [arc(2.2, 3, 2.1, 3, -40, -360) + [(2.5, 3)]]),
    'H': (3.8, [[(0, 0), (0, 6)], [(3.8, 0), (3.8, 6)], [(0, 3), (3.8, 3)]]),
    'I': (1.8, [[(0, 0), (1.8, 0)], [(0.9, 0), (0.9, 6)], [(0, 6), (1.8, 6)]]),
    'J': (3.0, [[(3.0, 0), (3.0, 4.5)] + arc(1.5, 4.5, 1.5, 1.5, 0, 180)]),
    'K': (3.8, [[(0, 0), (0, 6)], [(3.8, 0), (0, 3.7)], [(1.3, 2.6), (3.8, 6)]]),
    'L': (3.2, [[(0, 0), (0, 6), (3.2, 6)]]),
    'M': (4.8, [[(0, 6), (0, 0), (2.4, 4.2), (4.8, 0), (4.8, 6)]]),
    'N': (3.9, [[(0, 6), (0, 0), (3.9, 6), (3.9, 0)]]),
    'O': (4.4, [arc(2.2, 3, 2.2, 3, 0, 360)]),
    'P': (3.7, [[(0, 6), (0, 0), (2.1, 0)] + arc(2.1, 1.65, 1.6, 1.65, -90, 90) + [(0, 3.3)]]),
    'T': (4.0, [[(0, 0), (4.0, 0)], [(2.0, 0), (2.0, 6)]]),
    'U': (3.9, [[(0, 0), (0, 4.05)] + arc(1.95, 4.05, 1.95, 1.95, 180, 0) + [(3.9, 0)]]),
    'V': (4.2, [[(0, 0), (2.1, 6), (4.2, 0)]]),
    'W': (5.4, [[(0, 0), (1.3, 6), (2.7, 1.4), (4.1, 6), (5.4, 0)]]),
    'X': (4.0, [[(0, 0), (4.0, 6)], [(4.0, 0), (0, 6)]]),
    'Z': (3.8, [[(0, 0), (3.8, 0), (0, 6), (3.8, 6)]]),
    '3': (3.6, [arc(1.7, 1.5, 1.8, 1.5, -160, 90), arc(1.7, 4.5, 1.9, 1.5, -90, 160)]),
    '4': (3.9, [[(2.9, 6), (2.9, 0), (0, 4.2), (3.9, 4.2)]]),
    '8': (3.8, [arc(1.9, 1.5, 1.6, 1.5, 0, 360), arc(1.9, 4.5, 1.9, 1.5, 0, 360)]),
}


def text_shape(text, cx, cy, height, max_width, stroke):
    """The text centred on (cx, cy), cap height `height`, squeezed to max_width."""
    gap = 1.25
    width = sum(GLYPHS[ch][0] for ch in text) + gap * (len(text) - 1)
    k = height / 6.0
    kx = min(k, max_width / width)
    x = cx - width * kx / 2.0
    y = cy - height / 2.0
    shapes = []
    for ch in text:
        gw, strokes = GLYPHS[ch]
        for st in strokes:
            shapes.append(polyline([(x + px * kx, y + py * k) for px, py in st], stroke))
        x += (gw + gap) * kx
    return union(*shapes)

# ---------------------------------------------------------------- patterns


def linen(c, size, base, amp, seed):
    """A seamless woven texture: per-thread shade for rows and columns plus grain."""
    rng = random.Random(seed)
    # Drawn on the 2x grid and averaged down for 1x, so both look alike.
    n = c.pw
    g = size * 2
    rows = [rng.gauss(0.0, 1.0) for _ in range(g)]
    cols = [rng.gauss(0.0, 1.0) for _ in range(g)]
    grain = [rng.gauss(0.0, 1.0) for _ in range(g * g)]

    def smooth(v):
        return [(v[i - 1] + 2 * v[i] + v[(i + 1) % len(v)]) / 4.0 for i in range(len(v))]
    rows, cols = smooth(rows), smooth(cols)
    val = [[1.0 + amp * (0.55 * rows[y] + 0.45 * cols[x] + 0.5 * grain[y * g + x])
            for x in range(g)] for y in range(g)]
    f = g // n
    for j in range(n):
        for i in range(n):
            v = sum(val[j * f + b][i * f + a] for a in range(f) for b in range(f)) / (f * f)
            c.put(i, j, (min(1.0, base[0] * v), min(1.0, base[1] * v), min(1.0, base[2] * v), 1.0))


def draw_background_pattern(c):
    linen(c, 64, hexc('f3ece0'), 0.018, 1)


def draw_bg_img(c):
    linen(c, 64, hexc('ddd3c4'), 0.03, 2)


def draw_navbar_background(c):
    c.fill(rect(0, 0, c.w, c.h), vgrad(0.0, 44.0, (0.0, hexc('f1ebe0')), (0.55, hexc('e2d8c7')),
                                          (1.0, hexc('cfc2ad'))))
    c.fill(rect(0, 0, c.w, 1.0), hexc('fffdf8', 0.9))
    c.fill(rect(0, 43.0, c.w, 44.0), hexc('9c8f7a'))


def draw_navbar_shadow(c):
    c.fill(rect(0, 0, c.w, c.h), vgrad(0.0, 2.0, hexc('3a2f22', 0.34), hexc('3a2f22', 0.0)))


def draw_tabbar_background(c):
    c.fill(rect(0, 0, c.w, c.h), vgrad(1.0, 49.0, hexc('e8dfcf'), hexc('c6b9a3')))
    c.fill(rect(0, 0, c.w, 0.5 if c.s > 1 else 1.0), hexc('8f8270'))
    if c.s > 1:
        c.fill(rect(0, 0.5, c.w, 1.0), hexc('fbf6ee'))


def draw_tabbar_selected(c):
    c.fill(rect(0, 0, c.w, c.h), vgrad(0.0, 49.0, hexc('ffb84a'), hexc('d9660c')))


def draw_separator(c):
    c.fill(rect(0, 0, 1.0, 1.0), hexc('c9bdab'))

# ---------------------------------------------------------------- tab icons


def house_outline():
    return [(7.5, 12.6), (7.5, 25.5), (12.5, 25.5), (12.5, 19.0), (17.5, 19.0),
            (17.5, 25.5), (22.5, 25.5), (22.5, 12.6)]


def draw_home(c, selected=False):
    roof = polyline([(3.8, 14.6), (15.0, 4.6), (26.2, 14.6)], 2.1)
    walls = polyline(house_outline(), 2.0)
    chimney = polyline([(20.0, 8.6), (20.0, 5.2), (22.8, 5.2), (22.8, 11.0)], 1.9)
    lines = roof | walls | chimney
    if selected:
        body = polygon([(7.5, 12.4), (15.0, 5.7), (22.5, 12.4), (22.5, 25.5), (17.5, 25.5),
                        (17.5, 19.0), (12.5, 19.0), (12.5, 25.5), (7.5, 25.5)])
        c.fill(body | polygon([(20.0, 5.2), (22.8, 5.2), (22.8, 11.0), (20.0, 8.6)]), AMBER)
        c.fill(lines, BURNT)
    else:
        c.fill(lines, INK)


def draw_search(c, selected=False):
    cx, cy, r = 12.6, 12.6, 7.6
    ring = circle(cx, cy, r).outline(2.2)
    handle = polyline([(18.3, 18.3), (25.4, 25.4)], 3.8)
    if selected:
        c.fill(circle(cx, cy, r), vgrad(5.0, 20.0, hexc('ffdc92'), hexc('f5a030')))
        c.fill(polyline(arc(cx, cy, 4.6, 4.6, 195, 255), 1.5), hexc('ffffff', 0.85))
        c.fill(ring | handle, BURNT)
    else:
        c.fill(polyline(arc(cx, cy, 4.6, 4.6, 195, 255), 1.4), with_alpha(INK, 0.45))
        c.fill(ring | handle, INK)


def star_shape(cx=15.0, cy=15.9, r=11.0):
    # Rounded corners: a smaller star grown by the rounding radius. Kept inside the middle
    # 25 points, so the tile's 25-point star button shows it whole.
    k = 1.1
    return polygon(star_points(cx, cy, r - k * 1.7, (r - k * 1.7) * 0.47)).grow(k)


def draw_star(c, selected=False):
    star = star_shape()
    if selected:
        c.shadow(star, hexc('5a3200', 0.25), 0.8, 0.0, 0.6)
        c.fill(star, vgrad(5.0, 25.0, hexc('ffd766'), hexc('f29410')))
        c.fill((star & rect(0, 0, 30, 14.5)) - star.grow(-1.6), hexc('fff3c4', 0.35))
        c.fill(star.outline(1.5), BURNT)
    else:
        c.fill(star.grow(-0.9), hexc('ffffff', 0.35))
        c.fill(star.outline(1.8), INK)


def tray(w):
    return polyline([(4.5, 17.0), (4.5, 25.5), (25.5, 25.5), (25.5, 17.0)], w)


def draw_downloads(c, selected=False):
    if selected:
        arrow = polygon([(12.6, 4.4), (17.4, 4.4), (17.4, 12.3), (21.4, 12.3), (15.0, 19.4),
                         (8.6, 12.3), (12.6, 12.3)]).grow(0.5)
        c.fill(arrow, AMBER)
        c.fill(arrow.outline(1.6) | tray(2.2), BURNT)
    else:
        shaft = polyline([(15.0, 4.2), (15.0, 18.8)], 2.0)
        head = polyline([(9.6, 13.4), (15.0, 18.8), (20.4, 13.4)], 2.0)
        c.fill(shaft | head | tray(2.0), INK)


def draw_inbox(c):
    box = polygon([(4.2, 15.8), (8.6, 6.8), (21.4, 6.8), (25.8, 15.8), (25.8, 24.6),
                   (4.2, 24.6)]).grow(0.3).outline(2.0)
    slot = polyline([(4.4, 15.8), (10.6, 15.8), (12.0, 19.4), (18.0, 19.4), (19.4, 15.8),
                     (25.6, 15.8)], 2.0)
    c.fill(polyline([(11.0, 10.6), (19.0, 10.6)], 1.6), with_alpha(INK, 0.7))
    c.fill(box | slot, INK)

# ---------------------------------------------------------------- buttons

BUTTON_FILL = (hexc('fcf9f3'), hexc('ebe3d6'), hexc('d8cdbb'))
BUTTON_EDGE = hexc('8e816d')


def draw_button(c):
    body = rrect(0.5, 0.5, c.w - 0.5, c.h - 0.5, 3.5)
    c.fill(body, vgrad(0.5, c.h - 0.5, *BUTTON_FILL))
    c.fill(body - body.moved(0.0, 1.0), hexc('ffffff', 0.9))
    c.fill(body.outline(1.0), BUTTON_EDGE)


def back_shape():
    tip = polygon([(1.9, 15.5), (12.9, 1.5), (12.9, 29.5)])
    box = rrect(12.0, 1.5, 40.5, 29.5, 2.5)
    return (tip | box).grow(1.0)


def draw_button_back(c):
    body = back_shape()
    c.fill(body, vgrad(0.5, 30.5, *BUTTON_FILL))
    c.fill(body - body.moved(0.0, 1.0), hexc('ffffff', 0.9))
    c.fill(body.outline(1.0), BUTTON_EDGE)


def sunk(c, shape, colour):
    """A glyph pressed into a light button: a light line below it, then the glyph."""
    c.fill(shape.moved(0.0, 0.8), EMBOSS)
    c.fill(shape, colour)


def draw_back_arrow(c):
    head = polyline([(13.4, 3.4), (8.8, 8.0), (13.4, 12.6)], 2.3)
    shaft = polyline([(9.4, 8.0), (20.6, 8.0)], 2.3)
    sunk(c, head | shaft, INK_DARK)


def draw_question(c):
    curl = polyline(arc(10.0, 7.0, 3.6, 3.4, -185, 35) + [(10.4, 10.9), (10.0, 12.9)], 2.4)
    dot = circle(10.0, 16.4, 1.45)
    sunk(c, curl | dot, INK_DARK)


def circle_arrow(c, west):
    cx = cy = 12.0
    ring = circle(cx, cy, 9.4).outline(1.8)
    shaft = polyline([(7.6, 12.0), (16.2, 12.0)], 2.0)
    head = polyline([(12.4, 8.0), (16.4, 12.0), (12.4, 16.0)], 2.0)
    glyph = ring | shaft | head
    if west:
        glyph = glyph.mirrored(c.w)
    sunk(c, glyph, INK_DARK)


def draw_divider(c):
    if c.s > 1:
        c.fill(rect(0, 0, 0.5, c.h), BUTTON_EDGE)
        c.fill(rect(0.5, 1.0, 1.0, c.h - 1.0), hexc('ffffff', 0.75))
    else:
        c.fill(rect(0, 0, 1.0, c.h), hexc('9b8f7c'))


def draw_closebox(c):
    cx = cy = 22.0
    c.shadow(circle(cx, cy, 13.6), hexc('000000', 0.5), 1.6, 0.0, 1.0)
    c.fill(circle(cx, cy, 13.6), hexc('ffffff'))
    c.fill(circle(cx, cy, 11.4), vgrad(10.6, 33.4, hexc('574d43'), hexc('1e1915')))
    c.fill(ellipse(cx, cy - 5.2, 8.6, 5.4) & circle(cx, cy, 11.4), hexc('ffffff', 0.12))
    k = 4.4
    c.fill(polyline([(cx - k, cy - k), (cx + k, cy + k)], 2.7)
           | polyline([(cx + k, cy - k), (cx - k, cy + k)], 2.7), hexc('ffffff'))


def draw_toolbar_arrow(c, right):
    tri = polygon([(7.6, 12.0), (15.6, 6.0), (15.6, 18.0)]).grow(1.1)
    if right:
        tri = tri.mirrored(c.w)
    c.shadow(tri, hexc('000000', 0.5), 0.6, 0.0, -0.6)
    c.fill(tri, hexc('ffffff'))

# ---------------------------------------------------------------- list images


def draw_arrow(c):
    shaft = rrect(9.0, 1.5, 14.0, 42.0, 2.5)
    head = polygon([(3.2, 38.5), (19.8, 38.5), (11.5, 56.5)]).grow(1.4)
    shape = shaft | head
    c.shadow(shape, hexc('ffffff', 0.8), 0.4, 0.0, 1.0)
    c.fill(shape, vgrad(0.0, 58.0, (0.0, hexc('7a6d5c', 0.15)), (0.45, hexc('7a6d5c', 0.75)),
                        (1.0, hexc('5e5345'))))


def draw_categories(c):
    tile = rrect(1.0, 1.0, 39.0, 39.0, 6.0)
    c.shadow(tile, hexc('3a2f22', 0.25), 0.8, 0.0, 0.5)
    c.fill(tile, vgrad(1.0, 39.0, hexc('f4eee4'), hexc('e0d6c6')))
    c.fill(tile.outline(1.0), hexc('bcaf9b'))
    for gx, gy in ((10.0, 10.0), (21.0, 10.0), (10.0, 21.0), (21.0, 21.0)):
        sq = rrect(gx, gy, gx + 9.0, gy + 9.0, 2.2)
        c.fill(sq, vgrad(gy, gy + 9.0, hexc('b9ab95'), hexc('9f907a')))


def draw_folder(c):
    back = rrect(3.0, 7.0, 29.0, 27.0, 2.0) | rrect(3.0, 4.5, 13.5, 10.0, 1.6)
    front = rrect(3.0, 10.5, 29.0, 27.0, 2.0)
    c.shadow(back, hexc('3a2f22', 0.35), 1.0, 0.0, 0.8)
    c.fill(back, vgrad(4.5, 27.0, hexc('e3a544'), hexc('c5832a')))
    c.fill(back.outline(1.0), hexc('9c6420'))
    c.fill(front, vgrad(10.5, 27.0, hexc('fbd27a'), hexc('eaa847')))
    c.fill(front - front.moved(0.0, 1.0), hexc('fff1c9', 0.9))
    c.fill(front.outline(1.0), hexc('a86c22'))


# File families: label colour and the mark drawn above the label.
FAMILIES = {
    'video': hexc('4b67d1'),
    'audio': hexc('2e9a5f'),
    'pdf': hexc('cf3d34'),
    'book': hexc('e0781c'),
    'archive': hexc('8a6843'),
    'picture': hexc('1c97a3'),
    'text': hexc('776f66'),
    'web': hexc('8a4cc0'),
    'app': hexc('58636f'),
}

FILE_TYPES = [
    ('mp4', 'video'), ('mov', 'video'), ('m4v', 'video'), ('flv', 'video'), ('avi', 'video'),
    ('mkv', 'video'), ('wmv', 'video'), ('mpg', 'video'), ('webm', 'video'), ('m3u8', 'video'),
    ('mp3', 'audio'), ('m4a', 'audio'), ('wav', 'audio'), ('aac', 'audio'),
    ('pdf', 'pdf'), ('epub', 'book'), ('zip', 'archive'),
    ('jpg', 'picture'), ('jpeg', 'picture'), ('png', 'picture'), ('gif', 'picture'),
    ('txt', 'text'), ('html', 'web'), ('htm', 'web'), ('ipa', 'app'),
]


def file_mark(kind):
    cx, cy = 15.4, 12.6
    if kind == 'video':
        return polygon([(cx - 2.6, cy - 4.2), (cx - 2.6, cy + 4.2), (cx + 4.2, cy)]).grow(0.6)
    if kind == 'audio':
        return (ellipse(cx - 2.6, cy + 3.0, 2.3, 1.8) | ellipse(cx + 3.4, cy + 2.0, 2.3, 1.8)
                | polyline([(cx - 0.7, cy + 2.8), (cx - 0.7, cy - 4.0), (cx + 5.3, cy - 5.2),
                            (cx + 5.3, cy + 1.9)], 1.3) | polyline([(cx - 0.7, cy - 2.0),
                                                                    (cx + 5.3, cy - 3.2)], 1.6))
    if kind == 'book':
        left = polygon([(cx - 6.0, cy - 3.8), (cx - 0.5, cy - 2.6), (cx - 0.5, cy + 4.6),
                        (cx - 6.0, cy + 3.4)])
        right = polygon([(cx + 6.0, cy - 3.8), (cx + 0.5, cy - 2.6), (cx + 0.5, cy + 4.6),
                         (cx + 6.0, cy + 3.4)])
        return left | right
    if kind == 'archive':
        teeth = [rect(cx - 1.8 + (i % 2) * 1.8, cy - 6.0 + i * 1.6, cx + (i % 2) * 1.8,
                      cy - 5.0 + i * 1.6) for i in range(6)]
        return union(*teeth) | rrect(cx - 2.2, cy + 3.4, cx + 2.2, cy + 5.8, 0.8)
    if kind == 'picture':
        frame = rrect(cx - 6.0, cy - 4.6, cx + 6.0, cy + 4.6, 1.2)
        hills = polygon([(cx - 6.0, cy + 4.6), (cx - 6.0, cy + 2.6), (cx - 2.4, cy - 1.0),
                         (cx + 0.6, cy + 2.0), (cx + 2.6, cy + 0.2), (cx + 6.0, cy + 3.2),
                         (cx + 6.0, cy + 4.6)])
        sun = circle(cx + 2.8, cy - 1.8, 1.3)
        return (frame.outline(1.2) | (hills & frame) | sun)
    if kind == 'web':
        return (polyline([(cx - 2.2, cy - 3.8), (cx - 5.6, cy), (cx - 2.2, cy + 3.8)], 1.6)
                | polyline([(cx + 2.2, cy - 3.8), (cx + 5.6, cy), (cx + 2.2, cy + 3.8)], 1.6)
                | polyline([(cx + 1.0, cy - 4.6), (cx - 1.0, cy + 4.6)], 1.3))
    if kind == 'app':
        return rrect(cx - 4.6, cy - 4.6, cx + 4.6, cy + 4.6, 2.2).outline(1.5) | polyline(
            [(cx - 2.4, cy + 2.4), (cx, cy - 2.6), (cx + 2.4, cy + 2.4)], 1.3)
    # pdf and text: lines of writing
    return union(*[polyline([(cx - 5.4, cy - 4.2 + i * 2.8), (cx + (5.4 if i < 3 else 1.0),
                                                                cy - 4.2 + i * 2.8)], 1.2)
                   for i in range(4)])


def draw_file(c, ext, kind):
    col = FAMILIES[kind]
    page = polygon([(6.6, 3.0), (19.6, 3.0), (26.0, 9.4), (26.0, 29.0), (6.6, 29.0)]).grow(0.5)
    fold = polygon([(19.8, 2.5), (19.8, 9.2), (26.5, 9.2)])
    c.shadow(page, hexc('3a2f22', 0.3), 0.9, 0.0, 0.7)
    c.fill(page, vgrad(2.5, 29.5, hexc('ffffff'), hexc('f1ece4')))
    c.fill(page.outline(1.0), hexc('a89e91'))
    c.fill(fold, vgrad(2.5, 9.2, hexc('f2ede6'), hexc('dcd3c6')))
    c.fill(polyline([(19.8, 2.8), (19.8, 9.2), (26.2, 9.2)], 1.0), hexc('a89e91'))
    c.fill(file_mark(kind), col)
    band = rrect(3.6, 18.6, 29.0, 27.2, 1.8)
    c.shadow(band, hexc('000000', 0.25), 0.5, 0.0, 0.5)
    c.fill(band, vgrad(18.6, 27.2, mix(col, WHITE, 0.22), col, mix(col, hexc('000000'), 0.12)))
    c.fill(band - band.moved(0.0, 0.8), hexc('ffffff', 0.3))
    c.fill(text_shape(ext.upper(), 16.3, 22.9, 5.2, 21.4, 1.1), WHITE)

# ---------------------------------------------------------------- catalogue


def images():
    """(file stem, width, height in points, draw function)."""
    out = [
        ('home', 30, 30, draw_home),
        ('home-selected', 30, 30, lambda c: draw_home(c, True)),
        ('search', 30, 30, draw_search),
        ('search-selected', 30, 30, lambda c: draw_search(c, True)),
        ('favorites', 30, 30, draw_star),
        ('favorites-selected', 30, 30, lambda c: draw_star(c, True)),
        ('downloads-new', 30, 30, draw_downloads),
        ('downloads-selected', 30, 30, lambda c: draw_downloads(c, True)),
        ('40-inbox', 30, 30, draw_inbox),
        ('tabbar_background', 16, 49, draw_tabbar_background),
        ('tabbar_selected', 16, 49, draw_tabbar_selected),
        ('BackgroundPattern', 64, 64, draw_background_pattern),
        ('bg_img', 64, 64, draw_bg_img),
        ('navbar_background', 320, 44, draw_navbar_background),
        ('navbar_shadow', 4, 2, draw_navbar_shadow),
        ('button', 10, 30, draw_button),
        ('button_back', 42, 31, draw_button_back),
        ('button_back_arrow', 24, 16, draw_back_arrow),
        ('question_small', 20, 20, draw_question),
        ('GridAttributeSeparator', 2, 1, draw_separator),
        ('arrow', 23, 60, draw_arrow),
        ('categories', 40, 40, draw_categories),
        ('closebox', 44, 44, draw_closebox),
        ('UIBarButtonItemArrowLeft', 24, 24, lambda c: draw_toolbar_arrow(c, False)),
        ('UIBarButtonItemArrowRight', 24, 24, lambda c: draw_toolbar_arrow(c, True)),
        ('SegmentedControlDivider', 1, 30, draw_divider),
        ('25-circle-west', 24, 24, lambda c: circle_arrow(c, True)),
        ('21-circle-east', 24, 24, lambda c: circle_arrow(c, False)),
        ('folder', 32, 32, draw_folder),
    ]
    for ext, kind in FILE_TYPES:
        out.append((ext, 32, 32, lambda c, e=ext, k=kind: draw_file(c, e, k)))
    return out


def render(w, h, scale, draw):
    c = Canvas(w, h, scale)
    draw(c)
    return c


def contact_sheet(rendered, path):
    """All 2x images on alternating light swatches, in catalogue order."""
    cell, cols = 140, 8
    rows = (len(rendered) + cols - 1) // cols
    sheet = Canvas(cols * cell, rows * cell, 1)
    for n, c in enumerate(rendered):
        ox, oy = (n % cols) * cell, (n // cols) * cell
        sheet.fill(rect(ox, oy, ox + cell, oy + cell), hexc('f6f1e8' if n % 2 == 0 else 'e8e1d5'))
        w, h = min(c.pw, cell - 8), min(c.ph, cell - 8)  # wide images are cut
        x0, y0 = ox + (cell - w) // 2, oy + (cell - h) // 2
        for j in range(h):
            for i in range(w):
                k = (j * c.pw + i) * 4
                a = c.px[k + 3]
                if a > 0.0:
                    col = (c.px[k] / a, c.px[k + 1] / a, c.px[k + 2] / a, 1.0)
                    sheet._blend(((y0 + j) * sheet.pw + x0 + i) * 4, col, a)
    with open(path, 'wb') as f:
        f.write(png_bytes(sheet.pw, sheet.ph, sheet.rgba8()))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description='Draw the application images.')
    ap.add_argument('--out', default=os.path.join(here, '..', '..', 'resources'))
    ap.add_argument('--check', action='store_true',
                    help='decode the images in --out and compare with a fresh drawing')
    ap.add_argument('--sheet', help='write a contact sheet of the 2x images to this file')
    ap.add_argument('--only', help='draw only the images whose stem is in this comma list')
    args = ap.parse_args()
    only = set(args.only.split(',')) if args.only else None
    out = os.path.normpath(args.out)
    failed = 0
    sheet = []
    for stem, w, h, draw in images():
        if only and stem not in only:
            continue
        for scale, suffix in ((1, ''), (2, '@2x')):
            c = render(w, h, scale, draw)
            data = png_bytes(c.pw, c.ph, c.rgba8())
            path = os.path.join(out, stem + suffix + '.png')
            if args.check:
                try:
                    with open(path, 'rb') as f:
                        old = f.read()
                    pw, ph, _, _, _ = png_decode(old)
                    if (pw, ph) != (w * scale, h * scale):
                        raise ValueError('size %dx%d' % (pw, ph))
                    if old != data:
                        raise ValueError('differs from a fresh drawing')
                except (OSError, ValueError) as e:
                    print('%s: %s' % (path, e))
                    failed += 1
            else:
                png_decode(data)
                with open(path, 'wb') as f:
                    f.write(data)
            if scale == 2:
                sheet.append(c)
    if args.sheet:
        contact_sheet(sheet, args.sheet)
    if failed:
        sys.exit(1)


if __name__ == '__main__':
    main()
