#!/usr/bin/env python3
"""Writes a gzip-compressed tar archive for the tests with python3's tarfile.

  maketar.py OUT SPEC

SPEC is JSON: {"format": "gnu" | "pax" | "ustar" (default pax), "members":
[...]} or "raw": hex bytes written alone. A member is {"name": text, "kind":
"file" (default) | "dir" | "symlink" | "hardlink" | "fifo" | "chardev",
"text": content, "hex": content as hex bytes, "zeros": a count of zero bytes
as content, "link": target of a link}."""

import io
import json
import sys
import tarfile

KINDS = {
    'file': tarfile.REGTYPE,
    'dir': tarfile.DIRTYPE,
    'symlink': tarfile.SYMTYPE,
    'hardlink': tarfile.LNKTYPE,
    'fifo': tarfile.FIFOTYPE,
    'chardev': tarfile.CHRTYPE,
}
FORMATS = {'gnu': tarfile.GNU_FORMAT, 'pax': tarfile.PAX_FORMAT, 'ustar': tarfile.USTAR_FORMAT}


def main():
    out, spec = sys.argv[1], json.loads(sys.argv[2])
    if 'raw' in spec:
        with open(out, 'wb') as f:
            f.write(bytes.fromhex(spec['raw']))
        return
    with tarfile.open(out, 'w:gz', format=FORMATS[spec.get('format', 'pax')]) as tar:
        for m in spec.get('members', []):
            info = tarfile.TarInfo(m['name'])
            info.type = KINDS[m.get('kind', 'file')]
            info.mode = 0o755 if info.type == tarfile.DIRTYPE else 0o644
            data = b''
            if 'hex' in m:
                data = bytes.fromhex(m['hex'])
            elif 'text' in m:
                data = m['text'].encode()
            elif 'zeros' in m:
                data = bytes(m['zeros'])
            if info.type in (tarfile.SYMTYPE, tarfile.LNKTYPE):
                info.linkname = m.get('link', 'target')
            if info.type == tarfile.REGTYPE:
                info.size = len(data)
                tar.addfile(info, io.BytesIO(data))
            else:
                tar.addfile(info)


if __name__ == '__main__':
    main()
