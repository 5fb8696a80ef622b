#!/usr/bin/env python3
"""Checks that the API reference shows the guide's pictures as the guide gives them: for every <img> of the
guide, the reference's main page has an <img> of the same file with the same alt text, and the file is there.

Usage: check_html_images.py GUIDE.md HTML_DIR"""
import html
import html.parser
import os
import re
import sys


class Images(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.found = []

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.found.append(dict(attrs))


def images(text):
    parser = Images()
    parser.feed(text)
    return [(image.get("src", ""), html.unescape(image.get("alt") or "")) for image in parser.found]


def guide_images(text):
    """The guide's pictures, as <img> or as Markdown's ![alt](file)."""
    return images(text) + [(src, alt) for alt, src in re.findall(r"!\[([^\]]*)\]\(([^)\s]+)", text)]


def main(guide_path, html_dir):
    with open(guide_path, encoding="utf-8") as f:
        wanted = guide_images(f.read())
    with open(os.path.join(html_dir, "index.html"), encoding="utf-8") as f:
        shown = images(f.read())
    faults = []
    if not wanted:
        faults.append(f"{guide_path} shows no picture")
    for src, alt in wanted:
        if not alt:
            faults.append(f"{guide_path}: {src} has no alt text")
        elif (src, alt) not in shown:
            faults.append(f"the reference shows {src} without the guide's alt text (it has: "
                          f"{[a for s, a in shown if s == src]})")
        if not os.path.isfile(os.path.join(html_dir, src)):
            faults.append(f"the reference has no {src}")
    for fault in faults:
        print(f"check_html_images: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__.splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
