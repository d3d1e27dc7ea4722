#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a higher layer, naming
# the file and the header. Layers, lowest first; folders on one line share
# a layer, and a folder's subfolder listed on its own is a layer of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

LAYERS='
platform
core
calc vprotocal
upgrade
device
hardware
storage
frames/output
frames/fpga
miravo
frames/host client
upgrade/jobs
service inspector
'

find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) | sort |
  xargs grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null |
  awk -v layers="$LAYERS" '
    BEGIN {
      n = split(layers, rows, "\n"); r = 0
      for (i = 1; i <= n; i++) {
        if (rows[i] ~ /^[[:space:]]*$/) continue
        m = split(rows[i], fs, " ")
        for (j = 1; j <= m; j++) rank[fs[j]] = r
        r++
      }
      bad = 0
    }
    # The layer folder of a path below src/: the longest listed folder.
    function folder(p,   f, best) {
      best = ""
      for (f in rank)
        if ((p == f || index(p, f "/") == 1) && length(f) > length(best)) best = f
      return best
    }
    {
      file = substr($0, 1, index($0, ":") - 1)
      inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
      own = folder(substr(file, 5))
      if (own == "") { if (!(file in noted)) { print "check-layers: " file " is in no layer"; noted[file] = 1; bad = 1 } ; next }
      dep = folder(inc)
      if (dep != "" && rank[dep] > rank[own]) {
        print "check-layers: " file " includes " inc " (layer " dep " is above " own ")"
        bad = 1
      }
    }
    END {
      if (bad) exit 1
      print "check-layers: no file includes a higher layer"
    }'
