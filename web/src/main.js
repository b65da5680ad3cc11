// The page: reads the chosen songs, converts each with the switches of the
// form in the converter's worker, and shows, plays and offers every result.
// A change of the switches converts every song again once the reader stops
// changing them; a song whose result is the same stays as it is drawn.
// Nothing leaves the browser.
import { applyState, formState, fragmentToState, stateToFragment } from './address.js';
import { channelName, maskLeavingOut } from './channels.js';
import { Converter } from './converter.js';
import { checkedNumber, correctOnLeaving } from './fields.js';
import { inFrames } from './frames.js';
import { fmTracksOf, instrumentsByTrack } from './instruments.js';
import { songsOfDrop, songsOfFiles } from './intake.js';
import { PianoRoll, channelColour } from './roll.js';
import { parseSmf } from './smf.js';
import { SongList, sameBytes } from './songs.js';
import { japanese, statusMeaning, texts, translatePage } from './texts.js';
import * as player from './transport.js';
import { crc32, storedZip } from './zip.js';

const $ = (id) => document.getElementById(id);
translatePage();
// The converter's texts come as UTF-8; the song's own texts in the MIDI file
// (track names) keep their cp932 bytes.
const utf8 = new TextDecoder('utf-8');
const cp932 = new TextDecoder('shift_jis');
const songsBox = $('songs');
const statusLine = $('status');

const converter = new Converter('worker.js');
let ready = false;        // the converter has loaded
const sources = new SongList();
const views = new Map();  // source id -> what is on the page for it
let downloadAllUrl = null;
// The switches of the songs' conversions; a change makes a new generation,
// and a result of an older one is dropped when it comes.
let switches = null;
let generation = 0;
let inFlight = 0;
let changeTimer = 0;
const CHANGE_PAUSE_MS = 250;
const arrivalNotes = [];  // what the last songs that came in left out, and why
// The converter's texts follow the browser's language: Japanese, the tool's
// own wording, for a Japanese browser, English for any other.
const wantsEnglish = !japanese;

// The form as the library's options, and as the command's switches.
function readSwitches() {
  const loop = document.querySelector('input[name=loop]:checked').value;
  const passes = checkedNumber($('passes'), 1, 255, 2, texts);
  const loopPasses = loop === 'marked' ? 256 : loop === 'none' ? 0 : passes;
  const fadeSpeed = checkedNumber($('fade'), 0, 32767, 20, texts);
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

// The command line and the marks of the form follow every keystroke; the
// songs are converted again once the switches have stood still a moment.
function switchesChanged() {
  showCommand(readSwitches());
  songsBox.setAttribute('aria-busy', 'true');
  clearTimeout(changeTimer);
  changeTimer = setTimeout(() => {
    changeTimer = 0;
    convertAll();
  }, CHANGE_PAUSE_MS);
}

function showCommand(read) {
  $('command').textContent = ['tovo', '-c', ...read.args, 'song.zmd'].join(' ');
}

function convertAll() {
  switches = readSwitches();
  showCommand(switches);
  // The address holds the values used, so that a number put right here is
  // put right in a link too (a typed 0 passes is 1, not -l0).
  const state = formState();
  if (state.loop === 'passes') state.passes = String(switches.options.loopPasses);
  state.fade = String(switches.options.fadeSpeed);
  const fragment = stateToFragment(state);
  if (fragment !== location.hash.replace(/^#/, ''))
    history.replaceState(null, '', fragment ? `#${fragment}` : location.pathname + location.search);
  ++generation;
  for (const source of sources) convertSong(source, false);
  settle();
}

function convertSong(source, reveal) {
  const asked = generation;
  ++inFlight;
  songsBox.setAttribute('aria-busy', 'true');
  const done = (result) => {
    --inFlight;
    if (asked === generation && sources.has(source.id)) showResult(source, result, reveal);
    settle();
  };
  converter.convert(source.bytes, switches.options, source.name)
    .then(done, (error) => done({ status: -1, smf: new Uint8Array(0), out: new Uint8Array(0),
                                  err: new TextEncoder().encode(String(error)) }));
}

// A result the same as the one on the page leaves the page as it is; one
// that differs takes the old one's place, and a song that was playing goes
// on from where it was.
function showResult(source, result, reveal) {
  const old = views.get(source.id);
  if (old && old.status === result.status && sameBytes(old.smf ?? new Uint8Array(0), result.smf)
      && sameBytes(old.said, result.err) && sameBytes(old.out, result.out)) return;
  const wasPlaying = old && player.isPlaying(old) ? player.positionSeconds(old) : null;
  if (wasPlaying !== null) player.pause();
  const view = showSong(source, result);
  if (old) {
    old.article.replaceWith(view.article);
    old.dispose();
  } else {
    songsBox.append(view.article);
  }
  views.set(source.id, view);
  if (wasPlaying !== null && view.controls) resumeAt(view, wasPlaying);
  // On a narrow screen the songs stand under the switches, out of sight.
  if (reveal && window.matchMedia('(max-width: 899px)').matches) {
    const motion = window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 'auto' : 'smooth';
    view.article.scrollIntoView({ block: 'start', behavior: motion });
  }
}

// A song converted anew while it played goes on at the same time of the
// song, which may be another tick if its tempo changed.
function resumeAt(view, seconds) {
  player.playFrom(view, seconds);
}

// The status line, the busy mark and the one download of all songs, once no
// conversion is waiting.
function settle() {
  if (!ready) {
    statusLine.textContent = texts.loading;
    return;
  }
  const busy = inFlight > 0 || changeTimer !== 0;
  songsBox.setAttribute('aria-busy', busy ? 'true' : 'false');
  $('remove-all').hidden = sources.length === 0;
  if (busy) {
    statusLine.textContent = texts.converting(inFlight);
    return;
  }
  const converted = [...sources].map((s) => views.get(s.id)).filter((v) => v?.smf);
  const said = [...arrivalNotes];
  if (switches && !switches.listValid) said.unshift(texts.listNotUnderstood);
  said.push(sources.length === 0 ? texts.chooseOrDrop : texts.converted(converted.length, sources.length));
  statusLine.textContent = said.join(' ');
  if (downloadAllUrl) URL.revokeObjectURL(downloadAllUrl);
  downloadAllUrl = null;
  $('all-songs').hidden = converted.length < 2;
  if (converted.length >= 2) {
    const files = converted.map((v) => ({ name: v.midiName, bytes: v.smf, crc: v.crc }));
    downloadAllUrl = URL.createObjectURL(storedZip(files));
    $('download-all').href = downloadAllUrl;
  }
}

function removeSong(id) {
  const view = views.get(id);
  view?.dispose();
  views.delete(id);
  sources.remove(id);
  settle();
}

function removeAll() {
  player.pause();
  for (const view of views.values()) view.dispose();
  views.clear();
  sources.clear();
  arrivalNotes.length = 0;
  settle();
}

function showSong(source, result) {
  const outText = utf8.decode(result.out);
  const errText = utf8.decode(result.err);
  const title = titleOf(outText);
  const index = source.id;
  const headingId = `song-${index}-title`;
  const article = element('article', { class: 'song', 'aria-labelledby': headingId });
  const heading = title ? `${title}${source.number > 1 ? ` (${source.number})` : ''}` : source.label;
  article.append(element('h2', { id: headingId, text: heading }));
  const facts = element('p', { class: 'facts' });
  article.append(facts);
  const consoleText = (outText + errText).replace(/\r\n/g, '\n').trimEnd();
  article.append(element('pre', { class: 'console', lang: wantsEnglish ? 'en' : 'ja',
                                  'aria-label': texts.consoleLabel }, consoleText));
  const remove = element('button', { type: 'button', class: 'remove', 'aria-label': texts.removeLabel(source.label),
                                     text: texts.remove });
  remove.addEventListener('click', () => removeSong(source.id));
  const view = { article, midiName: source.midiName, smf: null, roll: null, url: null,
                 status: result.status, out: result.out, said: result.err,
                 dispose() {
                   player.forget(this);
                   if (this.url) URL.revokeObjectURL(this.url);
                   if (this.soundFontUrl) URL.revokeObjectURL(this.soundFontUrl);
                   this.article.remove();
                 } };
  if (result.status !== 0) {
    facts.textContent = texts.notConverted(source.label, result.status, statusMeaning(result.status));
    article.classList.add('failed');
    article.append(element('div', { class: 'actions' }, remove));
    return view;
  }
  view.smf = result.smf;
  view.crc = crc32(result.smf);
  let song;
  try {
    song = parseSmf(result.smf);
  } catch (e) {
    facts.textContent = texts.cannotShow(source.label, e.message);
    article.append(element('div', { class: 'actions' }, remove));
    return view;
  }
  view.song = song;
  view.url = URL.createObjectURL(new Blob([result.smf], { type: 'audio/midi' }));
  const actions = element('div', { class: 'actions' });
  const download = element('a', { href: view.url, download: view.midiName, text: texts.download(view.midiName) });
  // A song without notes says so, and offers nothing to play.
  if (song.noteCount === 0) {
    facts.textContent = texts.noNotes(source.label, view.midiName, result.smf.length, song.tracks.length);
    article.classList.add('silent');
    actions.append(download, remove);
    article.append(actions);
    article.append(tracksTable(song, source.label, null, instrumentsByTrack(result.facts, (bytes) => cp932.decode(bytes))));
    return view;
  }
  facts.textContent = texts.convertedFacts(source.label, view.midiName, result.smf.length, song.tracks.length,
                                           song.noteCount, song.lastTick);

  // The look inside the song for the player, made in the worker with the
  // conversion: its loop section (played through only when the loop
  // sections are played at all) and the tracks' instruments.
  const songFacts = result.facts;
  const loop = songFacts?.status === 0 && switches.options.loopPasses !== 0 && songFacts.loop.startTick >= 0
    ? songFacts.loop : null;
  // FM tracks play the voices the song defines, from a SoundFont the worker
  // makes of them when the song is first played or its SoundFont fetched.
  const fmTracks = songFacts?.voices.length ? fmTracksOf(songFacts) : [];
  const options = switches.options;
  const voices = fmTracks.length ? { fmTracks, fetch: () => songSoundFont(view, source, options) } : null;
  player.preparePlayer(view, loop, voices);
  actions.append(player.transportBar(view, index), download);
  if (voices) actions.append(soundFontButton(view, voices));
  actions.append(remove);
  article.append(actions);
  article.append(rollSection(view, song, heading, index));
  article.append(tracksTable(song, source.label, view, instrumentsByTrack(songFacts, (bytes) => cp932.decode(bytes))));
  return view;
}

function rollSection(view, song, name, index) {
  const box = element('div', { class: 'roll' });
  const canvas = element('canvas', {
    tabindex: '0', role: 'img',
    'aria-label': texts.rollLabel(name, song.noteCount),
  });
  const tools = element('div', { class: 'roll-tools' });
  const zoomIn = element('button', { type: 'button', text: texts.zoomIn });
  const zoomOut = element('button', { type: 'button', text: texts.zoomOut });
  const fit = element('button', { type: 'button', text: texts.wholeSong });
  const scrollId = `song-${index}-scroll`;
  const scroll = element('input', { type: 'range', id: scrollId, min: '0', max: '1000', value: '0' });
  tools.append(zoomIn, zoomOut, fit, element('label', { for: scrollId, text: texts.scroll }), scroll);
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
  // The wheel scrolls the page over a roll that shows the whole song; a
  // sideways wheel, or the wheel with Shift, scrolls a zoomed roll, and so
  // does the plain wheel once the roll is zoomed. With Ctrl it zooms.
  canvas.addEventListener('wheel', (e) => {
    const rect = canvas.getBoundingClientRect();
    const x = ((e.clientX - rect.left) / rect.width) * canvas.width;
    const zoomed = roll.maxStart() > 0;
    const sideways = e.shiftKey || Math.abs(e.deltaX) > Math.abs(e.deltaY);
    if (e.ctrlKey || e.metaKey) roll.zoom(e.deltaY < 0 ? 1.25 : 0.8, x);
    else if (zoomed) roll.scrollBy(((sideways ? e.deltaX || e.deltaY : e.deltaY) / rect.width) * canvas.width);
    else return;
    e.preventDefault();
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
  inFrames(() => { view.resize(); roll.fit(); redraw(); });
  return box;
}

function legend(song) {
  const used = new Map();
  for (const track of song.tracks)
    for (const note of track.notes) used.set(note.port * 16 + note.channel, note);
  const list = element('ul', { class: 'legend', 'aria-label': texts.legendLabel });
  for (const key of [...used.keys()].sort((a, b) => a - b)) {
    const swatch = element('span', { class: 'swatch', 'aria-hidden': 'true' });
    swatch.style.background = channelColour(key >> 4, key & 15);
    list.append(element('li', {}, swatch, channelName(key >> 4, key & 15)));
  }
  if (song.loopMarks.length) list.append(element('li', { class: 'mark-loop', text: texts.loopMarkers }));
  if (song.cueMarks.length) list.append(element('li', { class: 'mark-cut', text: texts.cutMarks }));
  return list;
}

// view: the song's player, or null for a song with nothing to play;
// instruments: what instrumentsByTrack found for each track.
function tracksTable(song, songName, view, instruments) {
  const table = element('table');
  table.append(element('caption', { text: texts.tracks }));
  const head = element('tr');
  for (const h of texts.trackHeads)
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
      : track.index === 1 ? texts.conductor : facts?.name ?? '';
    for (const cell of [track.index, name, facts?.text ?? '', 'ABCD'[track.port], channels, track.notes.length, first, last])
      row.append(element('td', { text: String(cell) }));
    const sound = element('td', { class: 'sound' });
    if (view && track.notes.length) sound.append(...trackSoundButtons(view, track.index));
    if (view?.voices?.fmTracks.includes(track.index)) sound.append(trackVoicesBox(view, track.index));
    row.append(sound);
    body.append(row);
  }
  table.append(body);
  // On a narrow screen the table scrolls sideways: the keyboard can reach it.
  return element('div', { class: 'table-box', tabindex: '0', role: 'region', 'aria-label': texts.tracksOf(songName) },
                 table);
}

// The SoundFont of a song's FM voices, made once for its view; null when
// the library made none (its remark says why).
function songSoundFont(view, source, options) {
  view.soundFontAsked ??= converter.soundFont(source.bytes, options, source.name).then(
    (r) => (r.status === 0 && r.soundFont.length ? r.soundFont : null), () => null);
  return view.soundFontAsked;
}

// The SoundFont as a second download beside the MIDI file, made when asked.
function soundFontButton(view, voices) {
  const name = view.midiName.replace(/\.MID$/, '.sf2');
  const button = element('button', { type: 'button', class: 'soundfont', text: texts.downloadSoundFont(name) });
  button.addEventListener('click', async () => {
    const bytes = await voices.fetch();
    if (!bytes) { button.textContent = texts.noSoundFont; button.disabled = true; return; }
    view.soundFontUrl ??= URL.createObjectURL(new Blob([bytes], { type: 'audio/x-soundfont' }));
    const link = element('a', { href: view.soundFontUrl, download: name, hidden: '' });
    view.article.append(link);
    link.click();
    link.remove();
  });
  return button;
}

// An FM track's choice between the song's own voices and General MIDI.
function trackVoicesBox(view, trackIndex) {
  const id = `${view.article.getAttribute('aria-labelledby')}-voices-${trackIndex}`;
  const box = element('input', { type: 'checkbox', id, class: 'voices', 'aria-label': texts.ownVoicesLabel(trackIndex) });
  box.checked = true;
  box.addEventListener('change', () => player.setTrackVoices(view, trackIndex, box.checked));
  return element('span', { class: 'voices-box' }, box, element('label', { for: id, text: texts.ownVoices }));
}

// Mute and Solo of one track, heard at once while the song plays.
function trackSoundButtons(view, trackIndex) {
  const mute = element('button', { type: 'button', class: 'mute', 'aria-pressed': 'false',
                                    'aria-label': texts.muteLabel(trackIndex), text: texts.mute });
  const solo = element('button', { type: 'button', class: 'solo', 'aria-pressed': 'false',
                                    'aria-label': texts.soloLabel(trackIndex), text: texts.solo });
  for (const [button, key] of [[mute, 'mute'], [solo, 'solo']]) {
    button.addEventListener('click', () => {
      const on = button.getAttribute('aria-pressed') !== 'true';
      button.setAttribute('aria-pressed', String(on));
      player.setTrackSound(view, trackIndex, { [key]: on });
    });
  }
  return [mute, solo];
}

// Songs that came in are converted at once, or as soon as the converter is
// ready; the first of them is brought into view.
function addSongs({ songs, notes }) {
  arrivalNotes.length = 0;
  arrivalNotes.push(...notes);
  const added = [];
  for (const { name, bytes } of songs) {
    const source = sources.add(name, bytes);
    if (source) added.push(source);
    else arrivalNotes.push(texts.alreadyHere(name));
  }
  if (!switches) switches = readSwitches();
  added.forEach((source, i) => convertSong(source, i === 0));
  settle();
}

// The switches of the address, before the first conversion.
applyState(fragmentToState(location.hash));
showCommand(readSwitches());
correctOnLeaving($('passes'), 1, 255, 2, texts);
correctOnLeaving($('fade'), 0, 32767, 20, texts);

$('files').addEventListener('change', async (e) => {
  addSongs(await songsOfFiles([...e.target.files], texts));
  e.target.value = '';
});
$('example').addEventListener('click', async () => {
  const response = await fetch('hello.zmd');
  if (!response.ok) { statusLine.textContent = texts.exampleFailed; return; }
  addSongs({ songs: [{ name: 'hello.zmd', bytes: new Uint8Array(await response.arrayBuffer()) }], notes: [] });
});
$('remove-all').addEventListener('click', removeAll);
$('switches').addEventListener('input', switchesChanged);
$('switches').addEventListener('submit', (e) => e.preventDefault());
window.addEventListener('hashchange', () => {
  applyState(fragmentToState(location.hash));
  switchesChanged();
});
document.addEventListener('dragover', (e) => { e.preventDefault(); $('drop').classList.add('over'); });
document.addEventListener('dragleave', () => $('drop').classList.remove('over'));
document.addEventListener('drop', async (e) => {
  e.preventDefault();
  $('drop').classList.remove('over');
  addSongs(await songsOfDrop(e.dataTransfer, texts));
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
    $('player-status').textContent = texts.instrumentsFailed(error.message ?? error);
  });
}

settle();
converter.ready.then(() => {
  ready = true;
  if (!switches) switches = readSwitches();
  settle();
  loadInstruments();
}, (error) => {
  statusLine.textContent = texts.loadFailed(error.message);
});
