"""Checks the text form of every value of a Functions member.

Usage: functions_text_forms.py FILE. Flags are "true" or "false",
integers match -?\\d+, reals are their own "%.17g" form, and the single
values (the x and y of a curve "Point") their own "%.8g" form. Any other
text is taken as text. Prints each value that breaks its form and exits 1
when there is one.
"""
import re
import sys
import xml.etree.ElementTree as ET

INTEGER = re.compile(r"-?\d+")
REAL = re.compile(r"-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?|-?inf|nan")


def breaks(parent, element):
    text = element.text or ""
    if text in ("true", "false") or INTEGER.fullmatch(text):
        return False
    if not REAL.fullmatch(text):
        return False  # a text value
    if parent is not None and parent.tag == "Point" and element.tag in ("x", "y"):
        return "%.8g" % float(text) != text
    return "%.17g" % float(text) != text


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    # The member has no single root element.
    body = re.sub(rb"^\s*<\?xml[^>]*\?>", b"", data)
    root = ET.fromstring(b"<Root>" + body + b"</Root>")
    bad = []
    stack = [(None, root)]
    while stack:
        parent, element = stack.pop()
        children = list(element)
        if not children and parent is not None:
            if breaks(parent, element):
                bad.append("%s/%s: %r" % (parent.tag, element.tag, element.text))
        stack.extend((element, c) for c in children)
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
