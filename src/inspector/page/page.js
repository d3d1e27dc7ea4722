// The inspector's page: the wall drawing, the simulated hardware, the
// activity log, forms for the hardware events, the state's sections and
// the last frames sent to the boards. It follows the state's long poll and
// draws the wall only from a drawing of the state's version; after a lost
// connection it dims the page, retries with a growing pause and starts
// again with no version known (a restarted service counts from 1).
"use strict";

const $ = (id) => document.getElementById(id);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

function el(tag, text, cls) {
  const e = document.createElement(tag);
  if (text !== undefined && text !== null) e.textContent = text;
  if (cls) e.className = cls;
  return e;
}
function scalar(v) { return v === null || v === undefined ? '–' : typeof v === 'object' ? JSON.stringify(v) : String(v); }
function isPlain(v) { return v === null || typeof v !== 'object'; }

// A table of rows with the given columns: [heading, value of a row].
function table(rows, columns, cls) {
  if (!rows || rows.length === 0) return el('span', '(none)', 'empty');
  const t = el('table', undefined, cls), head = el('tr');
  columns.forEach(([heading]) => head.appendChild(el('th', heading)));
  t.appendChild(head);
  rows.forEach((r) => {
    const row = el('tr');
    columns.forEach(([heading, value], i) => row.appendChild(el('td', scalar(value(r)), i === 0 ? 'name' : '')));
    t.appendChild(row);
  });
  return t;
}

// Any JSON value as a tree: objects as key/value tables, arrays of objects
// as tables with a column per key (a row's name first), everything else as text.
function render(v) {
  if (isPlain(v)) return el('span', scalar(v));
  if (Array.isArray(v)) {
    if (v.length === 0) return el('span', '(none)', 'empty');
    if (v.every((x) => x && typeof x === 'object' && !Array.isArray(x))) {
      const keys = [];
      v.forEach((x) => Object.keys(x).forEach((k) => { if (!keys.includes(k)) keys.push(k); }));
      if (keys.includes('name')) keys.splice(0, 0, ...keys.splice(keys.indexOf('name'), 1));
      const t = el('table'), head = el('tr');
      keys.forEach((k) => head.appendChild(el('th', k)));
      t.appendChild(head);
      v.forEach((x) => {
        const row = el('tr');
        keys.forEach((k) => {
          const cell = el('td', undefined, k === 'name' ? 'name' : '');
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
  showHardware(state.hardware);
  const parts = [];
  Object.entries(state).forEach(([k, v]) => {
    if (k === 'service' || k === 'hardware') return;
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

// ---- the simulated hardware ----

const yesNo = (on, yes, no) => (on ? yes : no);
function showHardware(hw) {
  const box = $('hardware');
  if (!hw) { box.replaceChildren(el('span', '(not in this state)', 'empty')); return; }
  const parts = [];
  const part = (title, content) => { parts.push(el('h3', title)); parts.push(content); };
  const link = el('div', hw.link_silent ? 'FPGA link silent: no report, no card reply' : 'FPGA link talking',
                  hw.link_silent ? 'off silent-link' : 'on silent-link');
  parts.push(link);
  part('Signals', table(hw.inputs, [
    ['input', (r) => r.name], ['signal', (r) => yesNo(r.signal, 'present', 'none')],
    ['format', (r) => r.width + '×' + r.height + (r.interlaced ? 'i' : 'p') + ' ' + r.frame_rate + ' Hz'],
    ['depth', (r) => r.color_depth + ' bit']], 'signals'));
  // A pulled board's cables and chains are gone with it.
  const pulled = (r) => r.board_present === false;
  part('Cables', table(hw.cables, [
    ['output port', (r) => r.name],
    ['cable', (r) => (pulled(r) ? 'gone (board pulled)' : yesNo(r.connected, 'connected', 'unplugged'))]], 'cables'));
  part('Chains', table(hw.chains, [
    ['output port', (r) => r.name], ['cards', (r) => (pulled(r) ? 'gone (board pulled)' : r.cards)]], 'chains'));
  if (hw.cards && hw.cards.length) {
    part('Receiving cards set', table(hw.cards, [
      ['card', (r) => r.name], ['present', (r) => r.present], ['°C', (r) => r.temperature], ['fans', (r) => r.fan_speed],
      ['power', (r) => r.power_normal], ['volts', (r) => r.voltage], ['reply', (r) => r.reply]], 'cards'));
  }
  const t = hw.temperatures || {};
  const ambient = t.ambient || [];
  const temps = [{name: 'SoC', c: t.soc}, {name: 'ambient 1', c: ambient[0]}, {name: 'ambient 2', c: ambient[1]}];
  (hw.boards || []).forEach((b) => temps.push({name: b.name + (b.present ? '' : ' (pulled)'), c: b.celsius}));
  part('Temperatures', table(temps, [['sensor', (r) => r.name], ['°C', (r) => r.c]], 'temperatures'));
  const g = hw.genlock || {};
  part('Genlock', el('div', g.present ? 'reference present, ' + g.frame_rate + ' Hz' : 'no reference', 'genlock'));
  box.replaceChildren(...parts);
}

// ---- the frames to the boards ----

function toHex(bytes) {
  if (typeof bytes === 'string') return bytes.replace(/\s+/g, '').replace(/(..)(?!$)/g, '$1 ');
  if (Array.isArray(bytes)) return bytes.map((b) => (b & 255).toString(16).padStart(2, '0')).join(' ');
  return scalar(bytes);
}
function target(t) {
  if (t && typeof t === 'object') {
    return 'slot ' + scalar(t.slot) + ' · ' + (t.board_type_name !== undefined ? t.board_type_name : scalar(t.board_type));
  }
  return scalar(t);
}
const kHexShown = 3 * 32 - 1;
// The frames newest first: number, name, link, target, size, bytes.
function showFrames(doc) {
  const list = doc && Array.isArray(doc.last) ? doc.last : [];
  // "all 176" while every frame sent is listed, "the last 256 of 5000" once the oldest fell off.
  const total = doc && doc.total !== undefined ? Number(doc.total) : undefined;
  $('frame-total').textContent = total === undefined ? '-'
    : list.length >= total ? 'all ' + total : 'the last ' + list.length + ' of ' + total;
  if (list.length === 0) { $('frames').replaceChildren(el('span', '(none yet)', 'empty')); return; }
  const t = el('table'), head = el('tr');
  ['#', 'frame', 'link', 'target', 'size', 'bytes'].forEach((k) => head.appendChild(el('th', k)));
  t.appendChild(head);
  list.slice().reverse().forEach((f) => {
    const row = el('tr', undefined, 'frame');
    [f.number, f.name, f.link, target(f.target), f.size].forEach((v) => row.appendChild(el('td', scalar(v))));
    // The first bytes in the table, all of them in the cell's tooltip.
    const bytes = toHex(f.bytes), cell = row.appendChild(el('td', bytes.length > kHexShown ? bytes.slice(0, kHexShown) + ' …' : bytes, 'hex'));
    cell.title = bytes;
    t.appendChild(row);
  });
  $('frames').replaceChildren(t);
}

// ---- the activity log ----

const kLogKept = 4096;
const kLogShown = 500;
const log = {entries: [], lastSeq: 0, dropped: 0, available: null};

function hex6(id) { return '0x' + Number(id).toString(16).padStart(6, '0'); }
function entryText(e) {
  switch (e.kind) {
  case 'request':
    return (e.name || '?') + ' (' + e.main + ',' + e.sub + ',' + e.grand + ') serial ' + e.serial + ' → ' +
      (e.result === 1 ? 'success' : 'refused, result ' + e.result) + (e.reason ? ': ' + e.reason : '') +
      (e.took_ms !== undefined ? ' in ' + e.took_ms + ' ms' : '') +
      (e.fields && Object.keys(e.fields).length ? ' ' + JSON.stringify(e.fields) : '');
  case 'reset':
    return 'reset' + (e.keep_projects ? ', projects kept' : '');
  case 'notification':
    return e.name + ' ' + hex6(e.id) + ' ' + JSON.stringify(e.fields || {});
  case 'hardware-event':
    return e.event + ' ' + JSON.stringify(e.parameters || {}) + ' from ' + e.from + ': ' +
      (e.applied ? (e.changed ? 'applied' : 'applied, nothing changed') : 'refused: ' + (e.reason || ''));
  case 'connection':
    return e.what + ' ' + (e.peer || '') + (e.why ? ' (' + e.why + ')' : '');
  default:
    return JSON.stringify(e);
  }
}
function connectionOf(e) {
  if (e.connection !== undefined && e.connection !== null) return String(e.connection);
  return e.transport === 'udp' ? 'udp' : '';
}
function refused(e) { return (e.kind === 'request' && e.result !== 1) || (e.kind === 'hardware-event' && !e.applied); }

function showLog() {
  const box = $('log');
  if (log.available === false) {
    box.replaceChildren(el('span', 'The activity log is not available from this service.', 'empty log-missing'));
    $('log-count').textContent = '';
    return;
  }
  const kind = $('log-kind').value, connection = $('log-connection').value;
  const picked = [];
  for (let i = log.entries.length - 1; i >= 0 && picked.length < kLogShown; --i) {
    const e = log.entries[i];
    if ((kind === '' || e.kind === kind) && (connection === '' || connectionOf(e) === connection)) picked.push(e);
  }
  $('log-count').textContent = log.entries.length + ' kept' + (log.dropped ? ', ' + log.dropped + ' dropped' : '');
  if (picked.length === 0) { box.replaceChildren(el('span', '(nothing yet)', 'empty')); return; }
  const t = el('table'), head = el('tr');
  ['#', 's', 'kind', 'connection', 'what'].forEach((k) => head.appendChild(el('th', k)));
  t.appendChild(head);
  picked.forEach((e) => {
    const row = el('tr', undefined, 'entry' + (refused(e) ? ' refused' : ''));
    row.dataset.kind = e.kind;
    row.dataset.seq = String(e.seq);
    row.appendChild(el('td', String(e.seq)));
    row.appendChild(el('td', typeof e.t_s === 'number' ? e.t_s.toFixed(3) : scalar(e.t_s)));
    row.appendChild(el('td', e.kind));
    row.appendChild(el('td', connectionOf(e)));
    row.appendChild(el('td', entryText(e), 'what'));
    t.appendChild(row);
  });
  box.replaceChildren(t);
}

// Takes one answer of /api/log: a whole list (a plain fetch, after a lost
// connection too) replaces what was kept, as does one whose last_seq is
// below the one known (a new run, or a reset); else its entries follow.
function takeLog(doc, whole) {
  log.available = true;
  if (whole || doc.last_seq < log.lastSeq) {
    log.entries = [];
    log.lastSeq = 0;
  }
  (doc.entries || []).forEach((e) => { if (e.seq > log.lastSeq) log.entries.push(e); });
  if (log.entries.length > kLogKept) log.entries.splice(0, log.entries.length - kLogKept);
  log.lastSeq = doc.last_seq;
  log.dropped = doc.dropped || 0;
  const select = $('log-connection'), known = new Set([...select.options].map((o) => o.value));
  log.entries.forEach((e) => {
    const c = connectionOf(e);
    if (c !== '' && !known.has(c)) { known.add(c); select.appendChild(el('option', c === 'udp' ? 'UDP' : '#' + c)).value = c; }
  });
  showLog();
}

async function followLog() {
  let since = null, pause = 250;
  for (;;) {
    try {
      const r = await fetch(since === null ? '/api/log' : '/api/log?since=' + since, {cache: 'no-store'});
      if (r.status === 404) {
        log.available = false;
        showLog();
        since = null;
        await sleep(10000);
        continue;
      }
      if (r.status === 304) continue;
      if (!r.ok) throw new Error('/api/log: HTTP ' + r.status);
      takeLog(await r.json(), since === null);
      since = log.lastSeq;
      pause = 250;
    } catch (e) {
      since = null;
      await sleep(pause);
      pause = Math.min(pause * 2, 4000);
    }
  }
}

// ---- the hardware events' forms ----

// The token is asked for once and held here only: never in storage or a cookie.
let token = null;
function holdToken(value) {
  token = value;
  $('token').value = '';
  $('token-ask').hidden = token !== null;
  $('token-held').hidden = token === null;
}

function parameterInput(p) {
  let input;
  if (p.type === 'boolean' || (p.type === 'string' && Array.isArray(p.choices))) {
    input = el('select');
    if (!p.required) input.appendChild(el('option', '(not given)')).value = '';
    (p.type === 'boolean' ? ['true', 'false'] : p.choices).forEach((c) => { input.appendChild(el('option', c)).value = c; });
  } else {
    input = el('input');
    if (p.type === 'integer' || p.type === 'number') {
      input.type = 'number';
      input.step = p.type === 'integer' ? '1' : 'any';
      if (p.minimum !== undefined) input.min = p.minimum;
      if (p.maximum !== undefined) input.max = p.maximum;
    }
    input.placeholder = p.type === 'number or null' ? 'empty: null' : p.required ? 'needed' : 'optional';
  }
  input.name = p.name;
  input.title = p.description || '';
  return input;
}

// The form's values as the event's parameters; an empty optional one is left out.
function parameters(form, list) {
  const out = {};
  list.forEach((p) => {
    const v = form.elements[p.name].value;
    if (p.type === 'number or null') {
      if (v !== '') out[p.name] = Number(v);
      else if (p.required) out[p.name] = null;
    } else if (v === '') {
      if (p.required) out[p.name] = p.type === 'string' ? '' : null;
    } else if (p.type === 'boolean') out[p.name] = v === 'true';
    else if (p.type === 'integer' || p.type === 'number') out[p.name] = Number(v);
    else out[p.name] = v;
  });
  return out;
}

async function sendEvent(form, event, result) {
  if (token === null) {
    const given = $('token').value.trim();
    if (given === '') {
      result.textContent = 'the token first (the run\'s hardware-events.token)';
      result.className = 'result refused';
      $('token').focus();
      return;
    }
    holdToken(given);
  }
  result.textContent = 'sending…';
  result.className = 'result';
  try {
    const r = await fetch('/api/hardware/' + encodeURIComponent(event.name), {
      method: 'POST', cache: 'no-store',
      headers: {'Authorization': 'Bearer ' + token, 'Content-Type': 'application/json'},
      body: JSON.stringify(parameters(form, event.parameters || [])),
    });
    const answer = await r.json().catch(() => ({}));
    if (r.status === 401) holdToken(null);
    result.textContent = r.ok ? 'applied' : 'refused (' + r.status + '): ' + (answer.error || '');
    result.className = 'result ' + (r.ok ? 'applied' : 'refused');
  } catch (e) {
    result.textContent = 'not sent: ' + e.message;
    result.className = 'result refused';
  }
}

function showEvents(catalogue) {
  const forms = (catalogue.events || []).map((event) => {
    const form = el('form', undefined, 'event');
    form.dataset.event = event.name;
    form.appendChild(el('b', event.name + ' '));
    form.appendChild(el('span', event.description || '', 'hint'));
    form.appendChild(el('br'));
    (event.parameters || []).forEach((p) => {
      const label = el('label', p.name + ' ');
      label.appendChild(parameterInput(p));
      form.appendChild(label);
    });
    form.appendChild(el('button', 'send')).type = 'submit';
    const result = form.appendChild(el('span', '', 'result'));
    form.addEventListener('submit', (e) => { e.preventDefault(); sendEvent(form, event, result); });
    return form;
  });
  $('events').replaceChildren(...(forms.length ? forms : [el('span', '(no events)', 'empty')]));
}

async function loadEvents() {
  for (;;) {
    try {
      const r = await fetch('/api/hardware', {cache: 'no-store'});
      if (r.status === 404) { $('events').replaceChildren(el('span', 'Hardware events are off in this service.', 'empty')); return; }
      if (r.ok) { showEvents(await r.json()); return; }
    } catch (e) { /* tried again below */ }
    await sleep(1000);
  }
}

// ---- the state's long poll and the wall ----

async function fetchOk(url) {
  const r = await fetch(url, {cache: 'no-store'});
  if (!r.ok && r.status !== 304) throw new Error(url + ': HTTP ' + r.status);
  return r;
}
// The drawing as the service has it now, as text.
async function fetchWall() { return (await fetchOk('/wall.svg')).text(); }

const kSvgSpace = 'http://www.w3.org/2000/svg';
// A drawing's text as elements, not in the page yet. The HTML parser reads
// the SVG in some half the time the XML one takes.
function parseWall(text) {
  const t = document.createElement('template');
  t.innerHTML = text;
  const svg = t.content.firstElementChild;
  if (!svg || svg.namespaceURI !== kSvgSpace || svg.localName !== 'svg') throw new Error('/wall.svg is no drawing');
  return svg;
}

// The drawing shown: its text's lines, its elements in document order as
// parsed (the tooltips the page adds are not among them) and, for each
// line, the place among them of the first element that starts on it.
let wallShown = null;

const kAttribute = / ([a-zA-Z:-]+)="([^"]*)"/g;
const kEntities = {amp: '&', lt: '<', gt: '>', quot: '"', apos: "'"};
const unescaped = (v) => (v.indexOf('&') < 0 ? v : v.replace(/&(amp|lt|gt|quot|apos);/g, (_, e) => kEntities[e]));
// A line as its tags and texts: [whole, "/" of an end tag, name,
// attributes, "/" of an empty element, text]; null when it is not of that form.
const kToken = /<(\/?)([a-zA-Z]+)((?: [a-zA-Z:-]+="[^"]*")*)(\/?)>|((?:[^<&]+|&(?:amp|lt|gt|quot|apos);)+)/y;
function tokensOf(line) {
  const out = [];
  kToken.lastIndex = 0;
  while (kToken.lastIndex < line.length) {
    const m = kToken.exec(line);
    if (m === null) return null;
    out.push(m);
  }
  return out;
}
// A tag's attributes as written: name, value, name, value...
function attributesOf(text) {
  const out = [];
  for (const [, name, value] of text.matchAll(kAttribute)) out.push(name, value);
  return out;
}
// The one attribute whose value alone two forms of a tag differ in, as
// [name, its new value]; null when they differ otherwise.
function oneValueChanged(next, was) {
  const n = Math.min(next.length, was.length);
  let p = 0;
  while (p < n && next.charCodeAt(p) === was.charCodeAt(p)) ++p;
  let s = 0;
  while (s < n - p && next.charCodeAt(next.length - 1 - s) === was.charCodeAt(was.length - 1 - s)) ++s;
  const open = next.lastIndexOf('"', p - 1);
  if (open < 1 || next[open - 1] !== '=') return null;
  let quotes = 0;
  for (let at = next.indexOf('"'); at >= 0 && at < open; at = next.indexOf('"', at + 1)) ++quotes;
  if (quotes % 2 !== 0) return null;
  // What differs lies inside that one value in both.
  const close = next.indexOf('"', open + 1), closeWas = was.indexOf('"', open + 1);
  if (close < next.length - s || closeWas < was.length - s) return null;
  return [next.slice(next.lastIndexOf(' ', open) + 1, open - 1), next.slice(open + 1, close)];
}
// Gives the element the attributes of the new tag where they differ from the old.
function changeAttributes(e, next, was) {
  const one = oneValueChanged(next, was);
  if (one !== null) {
    e.setAttribute(one[0], unescaped(one[1]));
    return;
  }
  const now = attributesOf(next), before = attributesOf(was), names = new Set();
  for (let i = 0; i < now.length; i += 2) {
    names.add(now[i]);
    e.setAttribute(now[i], unescaped(now[i + 1]));
  }
  for (let i = 0; i < before.length; i += 2) if (!names.has(before[i])) e.removeAttribute(before[i]);
}

// The drawing just parsed from these lines, with its elements found by
// counting the start tags (elements in document order are the start tags
// in the text's order); null when the counts disagree.
function drawingShown(lines, svg) {
  const elements = [svg, ...svg.getElementsByTagName('*')];
  const firsts = new Int32Array(lines.length);
  let count = 0;
  lines.forEach((l, i) => {
    firsts[i] = count;
    for (let at = l.indexOf('<'); at >= 0; at = l.indexOf('<', at + 1)) {
      const c = l.charCodeAt(at + 1) | 32;
      if (c >= 97 && c <= 122) ++count;
    }
  });
  return count === elements.length ? {lines, elements, firsts} : null;
}

// Changes the drawing shown line by line, keeping its elements: a
// brightness change alters the fills of 10,000 cabinets, not the cabinets,
// and the browser repaints them without building them again. Only when the
// new text has as many lines and every line that differs has the same tags
// in the same order, differing in attributes and in the text an element
// holds alone; else false and nothing changed.
function changeLines(lines) {
  const {lines: old, elements, firsts} = wallShown;
  if (lines.length !== old.length) return false;
  const changes = [];
  for (let i = 0; i < lines.length; ++i) {
    if (lines[i] === old[i]) continue;
    const next = tokensOf(lines[i]), was = tokensOf(old[i]);
    if (next === null || was === null || next.length !== was.length) return false;
    let place = firsts[i];
    for (let t = 0; t < next.length; ++t) {
      const [tag, end, name, , empty, text] = next[t], before = was[t];
      if ((text === undefined) !== (before[5] === undefined)) return false;
      if (text !== undefined) {
        if (text === before[5]) continue;
        // Only the whole content of the element just opened on this line.
        const opened = t > 0 && next[t - 1][5] === undefined && next[t - 1][1] === '' && next[t - 1][4] === '';
        const closed = t + 1 < next.length && next[t + 1][1] === '/';
        if (!opened || !closed) return false;
        changes.push({e: elements[place - 1], text});
        continue;
      }
      if (end !== before[1] || name !== before[2] || empty !== before[4]) return false;
      if (end === '/') continue;
      const e = elements[place++];
      if (e === undefined || e.localName !== name) return false;
      if (tag !== before[0]) changes.push({e, tag, was: before[0]});
    }
  }
  for (const {e, tag, was, text} of changes) {
    if (text !== undefined) e.textContent = unescaped(text);
    else changeAttributes(e, tag, was);
  }
  // The tooltips the page made may tell what changed: made again when the pointer comes.
  if (changes.length > 0) elements[0].querySelectorAll('title.made').forEach((t) => t.remove());
  return true;
}

// Shows the drawing when it is of the given version: in place of the one
// shown where only attributes and texts changed, else parsed whole. False
// when the drawing is of another version.
function showWall(text, version) {
  const lines = text.split('\n');
  const root = tokensOf(lines[0]);
  if (root !== null && root.length === 1 && root[0][2] === 'svg' && root[0][1] === '') {
    const attributes = attributesOf(root[0][3]), at = attributes.indexOf('data-version');
    if (at < 0 || at % 2 !== 0 || Number(attributes[at + 1]) !== version) return false;
    if (wallShown !== null && $('wall').firstElementChild === wallShown.elements[0] && changeLines(lines)) {
      wallShown.lines = lines;
      return true;
    }
  }
  const svg = parseWall(text);
  if (Number(svg.getAttribute('data-version')) !== version) return false;
  $('wall').replaceChildren(svg);
  wallShown = drawingShown(lines, svg);
  return true;
}
async function refreshFrames() { showFrames(await (await fetchOk('/api/frames')).json()); }

let lostAt = null;
function setLink(live) {
  const l = $('link');
  l.textContent = live ? 'live' : 'reconnecting';
  l.className = live ? 'live' : 'lost';
  if (live) lostAt = null;
  else if (lostAt === null) lostAt = new Date();
  document.body.classList.toggle('lost', !live);
  $('lost-since').textContent = live ? '' : 'since ' + lostAt.toTimeString().slice(0, 8) + ': what is shown is from before';
}

// The long poll: a plain fetch first (and after every failure), then
// ?since= the last version seen. A state and its drawing are shown together,
// only when the drawing is of the state's version; otherwise the next
// answer comes at once with the newer version. The link is "live" once the
// page shows the service's current version.
async function follow() {
  let shown = null, since = null, pause = 250;
  for (;;) {
    try {
      const r = await fetchOk(since === null ? '/api/state' : '/api/state?since=' + encodeURIComponent(since));
      if (r.status === 304) continue;
      // The drawing and the frames are asked for while the state is read:
      // a large wall's document takes a while to parse.
      const settled = (p) => p.then((v) => ({v}), (error) => ({error}));
      const drawing = settled(fetchWall()), frames = settled(refreshFrames());
      const state = await r.json();
      pause = 250;
      since = state.version;
      const [drawn, listed] = [await drawing, await frames];
      if (state.version !== shown) {
        if (drawn.error) throw drawn.error;
        if (listed.error) throw listed.error;
        if (showWall(drawn.v, state.version)) {
          showState(state);
          shown = state.version;
        }
      }
      // Live once what the page shows is the service's current state.
      if (shown === state.version) setLink(true);
    } catch (e) {
      setLink(false);
      // A restarted service counts its versions from 1 again: nothing shown is known to it.
      since = null;
      shown = null;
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

// A cabinet's tooltip, made when the pointer first reaches it: a large
// wall's drawing carries none of its own.
$('wall').addEventListener('mouseover', (e) => {
  const c = e.target;
  if (!c.classList || !c.classList.contains('cabinet') || c.dataset.port === undefined || c.querySelector('title')) return;
  const legend = c.ownerSVGElement && c.ownerSVGElement.querySelector('.legend-port[data-port="' + c.dataset.port + '"]');
  const text = (legend ? legend.dataset.name : 'port ' + c.dataset.port) + ' · card ' + c.dataset.chain +
    (c.dataset.dark ? ': dark, ' + c.dataset.dark : ': lit') + (c.dataset.outside ? '; outside the canvas' : '');
  const title = c.appendChild(document.createElementNS(kSvgSpace, 'title'));
  title.classList.add('made');
  title.textContent = text;
});
$('log-kind').addEventListener('change', showLog);
$('log-connection').addEventListener('change', showLog);
$('token-forget').addEventListener('click', () => holdToken(null));
// For tests: the log list from a given answer.
window.inspectorPage = {takeLog};
follow();
followFrames();
followLog();
loadEvents();
