#!/usr/bin/env python3
"""The texts a person reads in the desk cab's markup (web/page/cab.html), as
N_("...") lines for xgettext: each text node and aria-label, title and alt
with a word in it (two letters in a row), outside <kbd>, <script>, <style>
and translate="no", trimmed, as web/page/words.js reads them in the page."""
import html.parser
import json
import re
import sys

WORD = re.compile(r"[A-Za-z]{2}")
ATTRIBUTES = ("aria-label", "title", "alt")
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}


class Texts(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.stack = []  # (tag, skips its text, skips its attributes)
        self.texts = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        outer_text = bool(self.stack) and self.stack[-1][1]
        outer_attributes = bool(self.stack) and self.stack[-1][2]
        no = a.get("translate") == "no"
        skip_attributes = outer_attributes or no or tag in ("script", "style")
        if not skip_attributes:
            for name in ATTRIBUTES:
                if WORD.search(a.get(name) or ""):
                    self.texts.append(a[name])
        if tag not in VOID:
            self.stack.append((tag, outer_text or skip_attributes or tag == "kbd", skip_attributes))

    def handle_endtag(self, tag):
        while self.stack:
            if self.stack.pop()[0] == tag:
                break

    def handle_data(self, data):
        text = data.strip()
        if WORD.search(text) and not (self.stack and self.stack[-1][1]):
            self.texts.append(text)


parser = Texts()
with open(sys.argv[1], encoding="utf-8") as f:
    parser.feed(f.read())
parser.close()
for text in parser.texts:
    print(f"N_({json.dumps(text, ensure_ascii=False)});")
