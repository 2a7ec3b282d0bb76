#!/usr/bin/python3
"""The peer Measure All is compared with: the pipeline a lab would write in Python with OpenCV and
scikit-image. Otsu's threshold of the grey picture, OpenCV's connected components, and for each
component that is neither dust nor cut by the picture's edge, scikit-image's skeleton and the
longest path through it (steps of 1 and the square root of 2 between neighbours).

    measure_all_peer.py <picture.rgb> <width> <height> <points> <minimum size>

<picture.rgb> holds the picture's rows of R, G, B bytes; <points> one "x y" a line, where the
animals of the sheet lie. Prints one JSON object: the seconds the pipeline took once the picture
was in memory, the seconds of its stages, the objects it measured, and for each point the length
of the object there (null where it measured none).
Needs Debian's python3-opencv, python3-numpy, python3-scipy and python3-skimage.
"""

import json
import math
import sys
import time

import cv2
import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import dijkstra
from skimage.morphology import skeletonize

NEIGHBOURS = [(0, 1, 1.0), (1, 0, 1.0), (1, 1, math.sqrt(2)), (1, -1, math.sqrt(2))]


def longest_path(skeleton):
    """The longest of the shortest paths between two pixels of a one-pixel-wide skeleton: from any
    pixel to the farthest, and from there to the farthest again (exact on a tree)."""
    ys, xs = np.nonzero(skeleton)
    n = len(ys)
    if n < 2:
        return float(n)
    index = -np.ones(skeleton.shape, dtype=np.int64)
    index[ys, xs] = np.arange(n)
    rows, cols, weights = [], [], []
    h, w = skeleton.shape
    for dy, dx, weight in NEIGHBOURS:
        ty, tx = ys + dy, xs + dx
        inside = (ty >= 0) & (ty < h) & (tx >= 0) & (tx < w)
        a = np.nonzero(inside)[0]
        b = index[ty[inside], tx[inside]]
        keep = b >= 0
        rows.append(a[keep])
        cols.append(b[keep])
        weights.append(np.full(int(keep.sum()), weight))
    rows = np.concatenate(rows)
    cols = np.concatenate(cols)
    weights = np.concatenate(weights)
    graph = coo_matrix((weights, (rows, cols)), shape=(n, n)).tocsr()
    first = dijkstra(graph, directed=False, indices=0)
    first[~np.isfinite(first)] = -1
    far = int(np.argmax(first))
    second = dijkstra(graph, directed=False, indices=far)
    second[~np.isfinite(second)] = -1
    return float(second.max())


def main():
    path, width, height, points_path, minimum = sys.argv[1:6]
    width, height, minimum = int(width), int(height), float(minimum)
    rgb = np.fromfile(path, dtype=np.uint8).reshape(height, width, 3)
    points = np.loadtxt(points_path, dtype=np.int64, ndmin=2)

    start = time.perf_counter()
    grey = cv2.cvtColor(rgb, cv2.COLOR_RGB2GRAY)
    _, mask = cv2.threshold(grey, 0, 255, cv2.THRESH_BINARY_INV | cv2.THRESH_OTSU)
    count, labels, stats, _ = cv2.connectedComponentsWithStats(mask, connectivity=8)
    labelled = time.perf_counter()
    lengths = {}
    for i in range(1, count):
        x, y, w, h = (int(v) for v in stats[i, :4])
        if math.hypot(w, h) < minimum:
            continue
        if x == 0 or y == 0 or x + w == width or y + h == height:
            continue
        crop = labels[y:y + h, x:x + w] == i
        lengths[i] = longest_path(skeletonize(crop))
    end = time.perf_counter()

    at = [lengths.get(int(labels[y, x])) for x, y in points]
    print(json.dumps({"seconds": end - start, "labelling_seconds": labelled - start,
                      "skeleton_seconds": end - labelled, "objects": len(lengths),
                      "components": count - 1, "lengths": at}))


if __name__ == "__main__":
    main()
