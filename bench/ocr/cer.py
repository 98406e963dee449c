"""Character error rate of OCR output against the known text of a rendered image.

Usage: cer.py [--tesseract] <truth.tsv> <read.tsv> [<truth.tsv> <read.tsv> ...]
       cer.py <truth.tsv> --tesseract <tesseract.tsv>

Several pages are counted together: the figures are over all their lines.

Each recognised item (a region, or a tesseract word) is given to the truth line its box
overlaps most; a line's items are joined left to right. The rate is the sum of the edit
distances over the sum of the truth lengths; items that fall on no line count as insertions.
Two figures: whitespace collapsed to single spaces, and whitespace removed; and the share of
the truth's words read whole on their line (word recall).
"""
import sys


def load_boxes(path):
    """Rows of left, top, right, bottom and text: the known text, or the engine's output."""
    lines = []
    for row in open(path, encoding="utf-8"):
        l, t, r, b, text = row.rstrip("\n").split("\t", 4)
        lines.append(((float(l), float(t), float(r), float(b)), text))
    return lines


def load_tesseract(path):
    items = []
    rows = open(path, encoding="utf-8").read().splitlines()
    head = rows[0].split("\t")
    for row in rows[1:]:
        f = dict(zip(head, row.split("\t")))
        if f.get("level") != "5" or not f.get("text", "").strip():
            continue
        l, t, w, h = (float(f[k]) for k in ("left", "top", "width", "height"))
        items.append(((l, t, l + w, t + h), f["text"]))
    return items


def overlap(a, b):
    w = min(a[2], b[2]) - max(a[0], b[0])
    h = min(a[3], b[3]) - max(a[1], b[1])
    return max(w, 0) * max(h, 0)


def distance(a, b):
    row = list(range(len(b) + 1))
    for i in range(1, len(a) + 1):
        diagonal, row[0] = row[0], i
        for j in range(1, len(b) + 1):
            up = row[j]
            row[j] = min(row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1]))
            diagonal = up
    return row[-1]


def counts(truth, items):
    assigned = [[] for _ in truth]
    stray = []
    for box, text in items:
        scores = [overlap(box, t[0]) for t in truth]
        best = max(range(len(truth)), key=lambda i: scores[i])
        (assigned[best] if scores[best] > 0 else stray).append((box, text))
    spaced = [0, 0]
    packed = [0, 0]
    recalled = [0, 0]  # truth words read whole, words in the truth
    for (box, want), got in zip(truth, assigned):
        read = " ".join(text for _, text in sorted(got, key=lambda g: g[0][0]))
        for norm, acc in ((lambda s: " ".join(s.split()), spaced), (lambda s: "".join(s.split()), packed)):
            acc[0] += distance(norm(read), norm(want))
            acc[1] += len(norm(want))
        found = read.split()
        for word in want.split():
            if word in found:
                found.remove(word)
                recalled[0] += 1
            recalled[1] += 1
    for _, text in stray:
        spaced[0] += len(" ".join(text.split()))
        packed[0] += len("".join(text.split()))
    return spaced + packed + recalled


def main():
    args = sys.argv[1:]
    tesseract = "--tesseract" in args
    args = [a for a in args if a != "--tesseract"]
    total = [0] * 6
    for truth_path, read_path in zip(args[0::2], args[1::2]):
        items = load_tesseract(read_path) if tesseract else load_boxes(read_path)
        total = [a + b for a, b in zip(total, counts(load_boxes(truth_path), items))]
    spaced, packed, recall = total[0] / total[1], total[2] / total[3], total[4] / total[5]
    print(f"cer {spaced * 100:.2f} cer_no_spaces {packed * 100:.2f} word_recall {recall * 100:.2f}")


if __name__ == "__main__":
    main()
