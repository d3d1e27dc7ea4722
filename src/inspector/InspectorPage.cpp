// The inspector's page: the wall drawing, the state's sections, the
// connections and queues and the last frames sent to the boards. It follows
// the state's long poll and fetches the drawing and the frames again when
// the version changes; after a lost connection it retries with a growing
// pause and starts again from a plain fetch of the state.

#include "inspector/InspectorWall.h"

namespace inspector {

// The string is built at the first call, which the language makes thread-safe for a function's
// static, and later calls return the same object. The page has no data of its own: its script
// fetches /api/state, /wall.svg and /api/frames, so these paths and the members it reads by name
// (version and service of the state; last, total and each frame's number, name, link, target, size
// and bytes) have to stay in step with the routes that answer them.
const std::string& pageHtml()
{
    // A raw string, so the backslashes in the script's patterns reach the browser unchanged; the
    // text may hold anything but its own closing delimiter. The script finds its places by element
    // id, so an id renamed in the markup must be renamed there too. Values are set as textContent,
    // which shows markup in a name as plain characters. Fold choices are kept by section name
    // alone, so sections of one name share them; an array of 33 entries starts closed unless the
    // user opened that name before.
    static const std::string kPage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>BexonService inspector</title>
<style>
body{margin:0;font:13px/1.35 sans-serif;background:#f4f4f4;color:#111}
header{display:flex;gap:1.5em;align-items:center;padding:.5em 1em;background:#20242c;color:#eee}
header h1{font-size:15px;margin:0}
#link{padding:.1em .6em;border-radius:3px;background:#777}
#link.live{background:#2a7a2a}#link.lost{background:#a02a2a}
main{display:grid;grid-template-columns:minmax(0,3fr) minmax(0,2fr);gap:1em;padding:1em}
section{background:#fff;border:1px solid #ccc;border-radius:4px;padding:.5em .8em;margin-bottom:1em;overflow:auto}
h2{font-size:14px;margin:.2em 0 .5em}
#wall svg{width:100%;height:auto;max-height:75vh;background:#000;display:block}
table{border-collapse:collapse;margin:.2em 0}
td,th{border:1px solid #ddd;padding:1px 5px;text-align:left;vertical-align:top}
th{background:#eee;font-weight:600}
details{margin:.15em 0 .15em .6em}
summary{cursor:pointer;font-weight:600}
.hex{font-family:monospace;word-break:break-all}
#frames{max-height:40vh}
.empty{color:#888}
</style>
</head>
<body>
<header><h1>BexonService inspector</h1><span id="link">connecting</span><span>version <b id="version">-</b></span></header>
<main>
<div>
<section><h2>Wall</h2><div id="wall"></div></section>
<section><h2>Frames sent to the boards (last 256 of <span id="frame-total">-</span>)</h2><div id="frames"></div></section>
</div>
<div>
<section><h2>Connections and queues</h2><div id="service"></div></section>
<section><h2>State</h2><div id="state"></div></section>
</div>
</main>
<script>
"use strict";
const $ = (id) => document.getElementById(id);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
function el(tag, text, cls) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (cls) e.className = cls;
  return e;
}
function scalar(v) { return v === null ? 'null' : typeof v === 'object' ? JSON.stringify(v) : String(v); }
function isPlain(v) { return v === null || typeof v !== 'object'; }
// Any JSON value as a tree: objects as key/value tables, arrays of objects
// as tables with a column per key, everything else as text.
function render(v) {
  if (isPlain(v)) return el('span', scalar(v));
  if (Array.isArray(v)) {
    if (v.length === 0) return el('span', '(none)', 'empty');
    if (v.every((x) => x && typeof x === 'object' && !Array.isArray(x))) {
      const keys = [];
      v.forEach((x) => Object.keys(x).forEach((k) => { if (!keys.includes(k)) keys.push(k); }));
      const t = el('table'), head = el('tr');
      keys.forEach((k) => head.appendChild(el('th', k)));
      t.appendChild(head);
      v.forEach((x) => {
        const row = el('tr');
        keys.forEach((k) => {
          const cell = el('td');
          if (k in x) cell.appendChild(isPlain(x[k]) ? el('span', scalar(x[k])) : fold(k, x[k], false));
          row.appendChild(cell);
        });
        t.appendChild(row);
      });
      return t;
    }
    if (v.every(isPlain)) return el('span', v.map(scalar).join(', '));
  }
  const t = el('table');
  Object.entries(v).forEach(([k, x]) => {
    const row = el('tr');
    row.appendChild(el('th', k));
    const cell = el('td');
    cell.appendChild(isPlain(x) ? el('span', scalar(x)) : fold(k, x, true));
    row.appendChild(cell);
    t.appendChild(row);
  });
  return t;
}
// A section that can fold; it keeps what the user opened or closed, and
// its content is made only once it is open (10,000 cabinets stay cheap).
const folds = {};
function fold(name, v, open) {
  const d = el('details');
  const count = Array.isArray(v) ? v.length : Object.keys(v).length;
  d.appendChild(el('summary', name + (Array.isArray(v) ? ' [' + count + ']' : '')));
  d.open = name in folds ? folds[name] : open && count <= 32;
  let made = false;
  const make = () => {
    if (!made && d.open) {
      made = true;
      d.appendChild(render(v));
    }
  };
  d.addEventListener('toggle', () => { folds[name] = d.open; make(); });
  make();
  return d;
}
function showState(state) {
  $('version').textContent = String(state.version);
  $('service').replaceChildren(state.service !== undefined ? render(state.service) : el('span', '(none)', 'empty'));
  const parts = [];
  Object.entries(state).forEach(([k, v]) => {
    if (k === 'service') return;
    if (isPlain(v)) {
      const p = el('div');
      p.appendChild(el('b', k + ': '));
      p.appendChild(el('span', scalar(v)));
      parts.push(p);
    } else {
      const d = fold(k, v, true);
      d.classList.add('state-section');
      d.dataset.section = k;
      parts.push(d);
    }
  });
  $('state').replaceChildren(...parts);
}
function toHex(bytes) {
  if (typeof bytes === 'string') return bytes.replace(/\s+/g, '').replace(/(..)(?!$)/g, '$1 ');
  if (Array.isArray(bytes)) return bytes.map((b) => (b & 255).toString(16).padStart(2, '0')).join(' ');
  return scalar(bytes);
}
function target(t) {
  if (t && typeof t === 'object') return Object.entries(t).map(([k, v]) => k + ' ' + scalar(v)).join(', ');
  return scalar(t);
}
// The frames newest first: number, name, link, target, size, bytes.
function showFrames(doc) {
  const list = Array.isArray(doc) ? doc : (doc && Array.isArray(doc.last) ? doc.last : []);
  $('frame-total').textContent = doc && doc.total !== undefined ? String(doc.total) : '-';
  if (list.length === 0) { $('frames').replaceChildren(el('span', '(none yet)', 'empty')); return; }
  const t = el('table'), head = el('tr');
  ['#', 'frame', 'link', 'target', 'size', 'bytes'].forEach((k) => head.appendChild(el('th', k)));
  t.appendChild(head);
  list.slice().reverse().forEach((f) => {
    const row = el('tr', undefined, 'frame');
    row.appendChild(el('td', scalar(f.number)));
    row.appendChild(el('td', scalar(f.name)));
    row.appendChild(el('td', scalar(f.link)));
    row.appendChild(el('td', target(f.target)));
    row.appendChild(el('td', scalar(f.size)));
    row.appendChild(el('td', toHex(f.bytes), 'hex'));
    t.appendChild(row);
  });
  $('frames').replaceChildren(t);
}
async function fetchOk(url) {
  const r = await fetch(url, {cache: 'no-store'});
  if (!r.ok && r.status !== 304) throw new Error(url + ': HTTP ' + r.status);
  return r;
}
async function refreshWall() {
  const text = await (await fetchOk('/wall.svg')).text();
  const svg = new DOMParser().parseFromString(text, 'image/svg+xml').documentElement;
  if (svg.nodeName !== 'svg') throw new Error('/wall.svg is no drawing');
  $('wall').replaceChildren(document.importNode(svg, true));
}
async function refreshFrames() { showFrames(await (await fetchOk('/api/frames')).json()); }
function setLink(text, cls) { const l = $('link'); l.textContent = text; l.className = cls; }
// The long poll: a plain fetch first (and after every failure, since a
// restarted service counts its versions from the start), then ?since= the
// last version seen. Any version other than the last one shown is a change.
async function follow() {
  let shown = null, since = null, pause = 250;
  for (;;) {
    try {
      const r = await fetchOk(since === null ? '/api/state' : '/api/state?since=' + encodeURIComponent(since));
      if (r.status === 304) continue;
      const state = await r.json();
      setLink('live', 'live');
      pause = 250;
      since = state.version;
      if (state.version !== shown) {
        // The drawing first: it is what most changes show on.
        const frames = refreshFrames();
        await refreshWall();
        showState(state);
        await frames;
        shown = state.version;
      }
    } catch (e) {
      setLink('reconnecting', 'lost');
      since = null;
      await sleep(pause);
      pause = Math.min(pause * 2, 4000);
    }
  }
}
// The frames to the boards leave the state's version alone: they are
// fetched again every second as well.
async function followFrames() {
  for (;;) {
    await sleep(1000);
    try { await refreshFrames(); } catch (e) { /* the long poll reports the link */ }
  }
}
follow();
followFrames();
</script>
</body>
</html>
)PAGE";
    // Returned by reference, so a call copies nothing and the text stays valid until the program's
    // statics are destroyed. In the script, follow() sets shown only after the drawing, the state
    // and the frames have all been updated; a failure in between clears since, and the next round
    // fetches the state without waiting for a new version. Its pauses after failures run 250, 500,
    // 1000, 2000 and then 4000 ms, and go back to 250 with the next state received. A 304 changes
    // nothing and polls again with the same since.
    return kPage;
}

}  // namespace inspector
