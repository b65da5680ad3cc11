// The page: reads the chosen songs, converts each with the switches of the
// form, and shows, plays and offers every result. A change of a switch
// converts every song again at once; nothing leaves the browser.
import { channelName, maskLeavingOut } from './channels.js';
import { instrumentsByTrack } from './instruments.js';
import { PianoRoll, channelColour } from './roll.js';
import { parseSmf } from './smf.js';
import * as player from './transport.js';
import { storedZip } from './zip.js';

const $ = (id) => document.getElementById(id);
// The converter's texts come as UTF-8; the song's own texts in the MIDI file
// (track names) keep their cp932 bytes.
const utf8 = new TextDecoder('utf-8');
const cp932 = new TextDecoder('shift_jis');
const songsBox = $('songs');
const statusLine = $('status');

let tovo = null;          // the WebAssembly module, once loaded
const sources = [];       // [{name, bytes}] in the order they were chosen
let views = [];           // what is on the page for each source
let downloadAllUrl = null;
// The converter's texts follow the browser's language: Japanese, the tool's
// own wording, for a Japanese browser, English for any other.
const wantsEnglish = !(navigator.languages?.[0] ?? navigator.language ?? '').toLowerCase().startsWith('ja');

// The form as the library's options, and as the command's switches.
function readSwitches() {
  const loop = document.querySelector('input[name=loop]:checked').value;
  const passes = clampInt($('passes').value, 1, 255, 2);
  const loopPasses = loop === 'marked' ? 256 : loop === 'none' ? 0 : passes;
  const fadeSpeed = clampInt($('fade').value, 0, 32767, 20);
  const init = document.querySelector('input[name=init]:checked').value;
  const initCodes = init === 'none' ? -1 : init === 'bend' ? 0 : -2;
  const v2 = $('v2').checked;
  const statusEveryMessage = $('status-every').checked;
  const leaveOut = $('leave-out').value.trim();
  const channelMask = maskLeavingOut(leaveOut);
  $('leave-out').setAttribute('aria-invalid', channelMask ? 'false' : 'true');
  const args = [];
  if (loopPasses !== 2) args.push(`-l${loopPasses}`);
  if (fadeSpeed !== 20) args.push(`-f${fadeSpeed}`);
  if (initCodes === 0) args.push('-i0');
  if (initCodes === -2) args.push('-i');
  if (v2) args.push('-v2');
  if (statusEveryMessage) args.push('-s');
  if (leaveOut !== '' && channelMask) args.push(`-m${leaveOut.replace(/\s+/g, '')}`);
  return {
    options: { loopPasses, fadeSpeed, initCodes, zmsVersion: v2 ? 2 : 3, statusEveryMessage, english: wantsEnglish,
               channelMask: channelMask ?? new Array(64).fill(1) },
    args,
    listValid: channelMask !== null,
  };
}

function clampInt(text, low, high, fallback) {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) ? Math.min(high, Math.max(low, n)) : fallback;
}

// The command writes NAME.MID for NAME.zmd: the extension is cut at the last
// dot that does not open the name.
function midiName(name) {
  const dot = name.lastIndexOf('.');
  return (dot > 0 ? name.slice(0, dot) : name) + '.MID';
}

function titleOf(outText) {
  const at = outText.indexOf('TITLE:');
  if (at < 0) return '';
  return outText.slice(at + 6).split(/\r?\n/)[0].trim();
}

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) {
    if (key === 'text') node.textContent = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) if (child) node.append(child);
  return node;
}

function convertAll() {
  player.pause();
  const { options, args, listValid } = readSwitches();
  $('command').textContent = ['tovo', '-c', ...args, 'song.zmd'].join(' ');
  if (!listValid) {
    statusLine.textContent = 'The list of channels to leave out is not understood; the songs keep every channel until it is.';
  }
  for (const view of views) view.dispose();
  views = sources.map((source, index) => showSong(source, index, options));
  const converted = views.filter((v) => v.smf);
  if (listValid) {
    statusLine.textContent = sources.length === 0 ? 'Choose or drop ZMD files to convert them.'
      : `${converted.length} of ${sources.length} song${sources.length === 1 ? '' : 's'} converted.`;
  }
  if (downloadAllUrl) URL.revokeObjectURL(downloadAllUrl);
  downloadAllUrl = null;
  $('all-songs').hidden = converted.length < 2;
  if (converted.length >= 2) {
    downloadAllUrl = URL.createObjectURL(storedZip(converted.map((v) => ({ name: v.midiName, bytes: v.smf }))));
    $('download-all').href = downloadAllUrl;
  }
}

function showSong(source, index, options) {
  const result = tovo.convert(source.bytes, options, source.name);
  const outText = utf8.decode(result.out);
  const errText = utf8.decode(result.err);
  const title = titleOf(outText);
  const headingId = `song-${index}-title`;
  const article = element('article', { class: 'song', 'aria-labelledby': headingId });
  article.append(element('h2', { id: headingId, text: title || source.name }));
  const facts = element('p', { class: 'facts' });
  article.append(facts);
  const consoleText = (outText + errText).replace(/\r\n/g, '\n').trimEnd();
  article.append(element('pre', { class: 'console', lang: wantsEnglish ? 'en' : 'ja',
                                  'aria-label': 'What the converter said' }, consoleText));
  songsBox.append(article);
  const view = { article, midiName: midiName(source.name), smf: null, roll: null, url: null,
                 dispose() { player.forget(this); if (this.url) URL.revokeObjectURL(this.url); this.article.remove(); } };
  if (result.status !== 0) {
    facts.textContent = `${source.name}: not converted (status ${result.status}).`;
    article.classList.add('failed');
    return view;
  }
  view.smf = result.smf;
  let song;
  try {
    song = parseSmf(result.smf);
  } catch (e) {
    facts.textContent = `${source.name}: converted, but the result cannot be shown (${e.message}).`;
    return view;
  }
  view.song = song;
  facts.textContent = `${source.name} → ${view.midiName}: ${result.smf.length.toLocaleString('en')} bytes, `
    + `${song.tracks.length} tracks, ${song.noteCount.toLocaleString('en')} notes, ${song.lastTick.toLocaleString('en')} ticks.`;

  view.url = URL.createObjectURL(new Blob([result.smf], { type: 'audio/midi' }));
  // The look inside the song for the player: its loop section (played
  // through only when the loop sections are played at all) and the tracks'
  // instruments.
  const songFacts = tovo.inspect(source.bytes, options, source.name);
  const loop = songFacts.status === 0 && options.loopPasses !== 0 && songFacts.loop.startTick >= 0 ? songFacts.loop : null;
  player.preparePlayer(view, loop);
  const actions = element('div', { class: 'actions' });
  actions.append(player.transportBar(view, index),
                 element('a', { href: view.url, download: view.midiName, text: `Download ${view.midiName}` }));
  article.append(actions);

  article.append(rollSection(view, song, title || source.name, index));
  article.append(tracksTable(view, song, instrumentsByTrack(songFacts, (bytes) => cp932.decode(bytes))));
  return view;
}

function rollSection(view, song, name, index) {
  const box = element('div', { class: 'roll' });
  const canvas = element('canvas', {
    tabindex: '0', role: 'img',
    'aria-label': `Piano roll of ${name}: ${song.noteCount} notes. Left and right arrows scroll, + and - zoom, 0 shows the whole song.`,
  });
  const tools = element('div', { class: 'roll-tools' });
  const zoomIn = element('button', { type: 'button', text: 'Zoom in' });
  const zoomOut = element('button', { type: 'button', text: 'Zoom out' });
  const fit = element('button', { type: 'button', text: 'Whole song' });
  const scrollId = `song-${index}-scroll`;
  const scroll = element('input', { type: 'range', id: scrollId, min: '0', max: '1000', value: '0' });
  tools.append(zoomIn, zoomOut, fit, element('label', { for: scrollId, text: 'Scroll' }), scroll);
  box.append(canvas, tools, legend(song));
  const roll = new PianoRoll(canvas, song);
  view.roll = roll;
  const redraw = () => { scroll.value = String(Math.round(roll.scrollFraction() * 1000)); roll.draw(); };
  // The roll follows the playing position until the reader moves it.
  const moved = () => { view.userMoved = true; redraw(); };
  view.onRollMoved = redraw;
  view.resize = () => {
    const ratio = window.devicePixelRatio || 1;
    const cssWidth = Math.max(200, box.clientWidth);
    const fraction = roll.span / Math.max(1, roll.width() * roll.ticksPerPixel);
    canvas.width = Math.round(cssWidth * ratio);
    canvas.height = Math.round((cssWidth < 500 ? 200 : 300) * ratio);
    canvas.style.height = `${cssWidth < 500 ? 200 : 300}px`;
    roll.ticksPerPixel = roll.span / (canvas.width * fraction);
    roll.clamp();
    redraw();
  };
  zoomIn.addEventListener('click', () => { roll.zoom(2); moved(); });
  zoomOut.addEventListener('click', () => { roll.zoom(0.5); moved(); });
  fit.addEventListener('click', () => { roll.fit(); moved(); });
  scroll.addEventListener('input', () => { view.userMoved = true; roll.scrollTo(Number(scroll.value) / 1000); roll.draw(); });
  canvas.addEventListener('keydown', (e) => {
    const step = canvas.width / 8;
    const actions = {
      ArrowLeft: () => roll.scrollBy(-step), ArrowRight: () => roll.scrollBy(step),
      Home: () => roll.scrollTo(0), End: () => roll.scrollTo(1),
      '+': () => roll.zoom(2), '=': () => roll.zoom(2), '-': () => roll.zoom(0.5), 0: () => roll.fit(),
    };
    if (!actions[e.key]) return;
    e.preventDefault();
    actions[e.key]();
    moved();
  });
  canvas.addEventListener('wheel', (e) => {
    e.preventDefault();
    const rect = canvas.getBoundingClientRect();
    const x = ((e.clientX - rect.left) / rect.width) * canvas.width;
    if (e.ctrlKey || e.metaKey) roll.zoom(e.deltaY < 0 ? 1.25 : 0.8, x);
    else roll.scrollBy(((e.deltaX || e.deltaY) / rect.width) * canvas.width);
    moved();
  }, { passive: false });
  // Dragging moves the song sideways, with a mouse or a finger; a click
  // that does not drag puts the playing position where it points.
  let dragX = null;
  let dragged = 0;
  canvas.addEventListener('pointerdown', (e) => { dragX = e.clientX; dragged = 0; canvas.setPointerCapture(e.pointerId); });
  canvas.addEventListener('pointermove', (e) => {
    if (dragX === null) return;
    const rect = canvas.getBoundingClientRect();
    dragged += Math.abs(dragX - e.clientX);
    if (dragged < 4) return;
    roll.scrollBy(((dragX - e.clientX) / rect.width) * canvas.width);
    dragX = e.clientX;
    moved();
  });
  canvas.addEventListener('pointerup', (e) => {
    if (dragX !== null && dragged < 4) {
      const rect = canvas.getBoundingClientRect();
      player.seek(view, roll.start + ((e.clientX - rect.left) / rect.width) * canvas.width * roll.ticksPerPixel);
    }
    dragX = null;
  });
  canvas.addEventListener('pointercancel', () => { dragX = null; });
  requestAnimationFrame(() => { view.resize(); roll.fit(); redraw(); });
  return box;
}

function legend(song) {
  const used = new Map();
  for (const track of song.tracks)
    for (const note of track.notes) used.set(note.port * 16 + note.channel, note);
  const list = element('ul', { class: 'legend', 'aria-label': 'Colours of the channels' });
  for (const key of [...used.keys()].sort((a, b) => a - b)) {
    const swatch = element('span', { class: 'swatch', 'aria-hidden': 'true' });
    swatch.style.background = channelColour(key >> 4, key & 15);
    list.append(element('li', {}, swatch, channelName(key >> 4, key & 15)));
  }
  if (song.loopMarks.length) list.append(element('li', { class: 'mark-loop', text: 'green: loop markers' }));
  if (song.cueMarks.length) list.append(element('li', { class: 'mark-cut', text: 'red: cut marks' }));
  return list;
}

function tracksTable(view, song, instruments) {
  const table = element('table');
  table.append(element('caption', { text: 'Tracks' }));
  const head = element('tr');
  for (const h of ['Track', 'Name', 'Instrument', 'Port', 'Channels', 'Notes', 'First note', 'Last note ends', 'Sound'])
    head.append(element('th', { scope: 'col', text: h }));
  table.append(element('thead', {}, head));
  const body = element('tbody');
  for (const track of song.tracks) {
    const row = element('tr');
    const channels = [...track.channels].sort((a, b) => a - b).map((c) => c + 1).join(', ');
    // The notes are in order of their start; a loop, not a spread, finds the
    // last end, as a track can hold more notes than a call takes arguments.
    const first = track.notes.length ? track.notes[0].start : '';
    const last = track.notes.reduce((end, n) => Math.max(end, n.end), track.notes.length ? 0 : '');
    const facts = instruments.get(track.index);
    const name = track.nameBytes ? cp932.decode(track.nameBytes)
      : track.index === 1 ? '(conductor)' : facts?.name ?? '';
    for (const cell of [track.index, name, facts?.text ?? '', 'ABCD'[track.port], channels, track.notes.length, first, last])
      row.append(element('td', { text: String(cell) }));
    const sound = element('td', { class: 'sound' });
    if (track.notes.length) sound.append(...trackSoundButtons(view, track.index));
    row.append(sound);
    body.append(row);
  }
  table.append(body);
  return element('div', { class: 'table-box' }, table);
}

// Mute and Solo of one track, heard at once while the song plays.
function trackSoundButtons(view, trackIndex) {
  const mute = element('button', { type: 'button', class: 'mute', 'aria-pressed': 'false',
                                    'aria-label': `Mute track ${trackIndex}`, text: 'Mute' });
  const solo = element('button', { type: 'button', class: 'solo', 'aria-pressed': 'false',
                                    'aria-label': `Solo track ${trackIndex}`, text: 'Solo' });
  for (const [button, key] of [[mute, 'mute'], [solo, 'solo']]) {
    button.addEventListener('click', () => {
      const on = button.getAttribute('aria-pressed') !== 'true';
      button.setAttribute('aria-pressed', String(on));
      player.setTrackSound(view, trackIndex, { [key]: on });
    });
  }
  return [mute, solo];
}

async function addFiles(fileList) {
  for (const file of fileList) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    addSource(file.name, bytes);
  }
  if (tovo) convertAll();
}

function addSource(name, bytes) {
  const same = sources.findIndex((s) => s.name === name);
  if (same >= 0) sources[same] = { name, bytes };
  else sources.push({ name, bytes });
}

$('files').addEventListener('change', (e) => addFiles(e.target.files));
$('example').addEventListener('click', async () => {
  const response = await fetch('hello.zmd');
  if (!response.ok) { statusLine.textContent = 'The example song could not be loaded.'; return; }
  addSource('hello.zmd', new Uint8Array(await response.arrayBuffer()));
  if (tovo) convertAll();
});
$('switches').addEventListener('input', () => { if (tovo) convertAll(); });
$('switches').addEventListener('submit', (e) => e.preventDefault());
document.addEventListener('dragover', (e) => { e.preventDefault(); $('drop').classList.add('over'); });
document.addEventListener('dragleave', () => $('drop').classList.remove('over'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  $('drop').classList.remove('over');
  addFiles(e.dataTransfer.files);
});
let resizeTimer = 0;
window.addEventListener('resize', () => {
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(() => views.forEach((v) => v.resize?.()), 100);
});

// The player: Space plays and pauses, the volume applies to every song, and
// the instruments come once the page is usable.
document.addEventListener('keydown', player.spaceKey);
$('volume').addEventListener('input', () => player.engine.setVolume(Number($('volume').value) / 100));
player.reportTo((text) => { $('player-status').textContent = text; });
function loadInstruments() {
  player.engine.loadGeneralMidi().then(() => { $('player-status').textContent = ''; }, (error) => {
    $('player-status').textContent = `The instruments could not be loaded (${error.message ?? error}); Play tries again.`;
  });
}

createTovo().then((module) => {
  tovo = module;
  convertAll();
  loadInstruments();
}, (error) => {
  statusLine.textContent = `The converter could not be loaded: ${error}`;
});
