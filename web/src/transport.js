// The player of the converted songs: one song sounds at a time, through the
// page's synthesiser. Each song has its transport (Play or Pause, a
// position bar, the time as m:ss / m:ss, the tempo, the loop of its
// [do]..[loop] section) and per track Mute and Solo. Pausing keeps the
// position, and so does a switch to another song and back; mute and solo
// act on the synthesiser's channels, so the MIDI file is left as it is.
// A song with FM tracks plays them with its own voices: the SoundFont of
// them is asked for at its first Play, and each FM track can be switched
// to the General MIDI instrument of the same number and back.
import { AudioEngine, SONG_BANK_OFFSET } from './synth.js';
import { TempoMap, minutesAndSeconds } from './tempo_map.js';
import { texts } from './texts.js';

export const engine = new AudioEngine();

let loaded = null;   // the view whose song the sequencer holds
let playing = null;  // the view that sounds, or null
let current = null;  // the view Space plays and pauses
let onStatus = () => {};
const viewOfArticle = new WeakMap();

export function reportTo(callback) { onStatus = callback; }

// Sets up the player's state of a view: view.song (parsed), view.smf.
// loop: {startTick, endTick} of the song's loop section, or null.
// voices: for a song whose FM tracks can play its own voices, {fmTracks:
// the MIDI file's track numbers (1-based), fetch: a function that promises
// the SoundFont's bytes or null}; else null.
export function preparePlayer(view, loop, voices = null) {
  view.tempoMap = new TempoMap(view.song.division, view.song.tempos);
  view.totalSeconds = view.tempoMap.secondsAt(view.song.lastTick);
  view.positionTick = 0;
  view.userMoved = false;
  view.loop = loop && loop.endTick > loop.startTick && loop.endTick <= view.song.lastTick ? loop : null;
  view.looping = false;
  view.muted = new Set();
  view.soloed = new Set();
  view.voices = voices;
  view.ownVoices = new Set(voices?.fmTracks ?? []);
  view.soundFont = undefined;  // not asked for yet; null: the song has none
  current ??= view;
  viewOfArticle.set(view.article, view);
}

function element(tag, attributes = {}, text = '') {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  if (text) node.textContent = text;
  return node;
}

// The transport of one song, to stand among its actions.
export function transportBar(view, index) {
  const bar = element('div', { class: 'transport', role: 'group', 'aria-label': texts.playerLabel });
  const play = element('button', { type: 'button', class: 'play' }, texts.play);
  play.addEventListener('click', () => toggle(view));
  const positionId = `song-${index}-position`;
  const position = element('input', { type: 'range', id: positionId, class: 'position', min: '0',
                                       max: String(Math.max(1, view.song.lastTick)), step: '1', value: '0' });
  position.addEventListener('input', () => seek(view, Number(position.value)));
  const time = element('span', { class: 'time' });
  const tempo = element('span', { class: 'tempo' });
  bar.append(play, element('label', { for: positionId, class: 'visually-hidden' }, texts.position), position, time, tempo);
  view.controls = { play, position, time, tempo };
  if (view.loop) {
    const loopId = `song-${index}-loop`;
    const loop = element('input', { type: 'checkbox', id: loopId, class: 'loop' });
    loop.addEventListener('change', () => setLooping(view, loop.checked));
    const from = minutesAndSeconds(view.tempoMap.secondsAt(view.loop.startTick));
    const to = minutesAndSeconds(view.tempoMap.secondsAt(view.loop.endTick));
    bar.append(element('span', { class: 'loop-box' }, ''));
    bar.lastChild.append(loop, element('label', { for: loopId }, texts.loopSection(from, to)));
    view.controls.loop = loop;
  }
  showPosition(view);
  return bar;
}

function showPosition(view) {
  const { position, time, tempo } = view.controls;
  const seconds = view.tempoMap.secondsAt(view.positionTick);
  const text = `${minutesAndSeconds(seconds)} / ${minutesAndSeconds(view.totalSeconds)}`;
  time.textContent = text;
  position.value = String(Math.round(view.positionTick));
  position.setAttribute('aria-valuetext', text);
  tempo.textContent = texts.tempo(Math.round(view.tempoMap.beatsPerMinuteAt(view.positionTick) * 10) / 10);
}

export function toggle(view = current) {
  if (!view) return;
  if (playing === view) pause();
  else play(view);
}

async function play(view) {
  pause();
  current = view;
  playing = view;
  setButton(view, true);
  try {
    if (!engine.started) onStatus(texts.loadingInstruments);
    await engine.start();
  } catch (error) {
    playing = null;
    setButton(view, false);
    onStatus(texts.instrumentsNotLoaded(error.message ?? error));
    return;
  }
  if (playing !== view) return;
  if (view.voices && view.soundFont === undefined) {
    onStatus(texts.makingVoices);
    view.soundFont = await view.voices.fetch();
    if (playing !== view) return;
  }
  if (view.soundFont) {
    await engine.addSongSoundFont(view.midiName, view.soundFont);
    if (playing !== view) return;
  }
  const { sequencer } = engine;
  if (loaded !== view) load(view);
  sequencer.loopCount = view.looping ? Infinity : 0;
  const from = view.tempoMap.secondsAt(view.positionTick);
  sequencer.currentTime = from;
  view.seekTarget = { seconds: from, at: performance.now() };
  sequencer.play();
  applySound(view);
  await engine.context.resume();
  engine.meter(true);
  onStatus('');
  let frames = 0;
  const frame = () => {
    if (playing !== view) return;
    const seconds = sequencer.currentHighResolutionTime;
    // The first frames may still see the end of the song played before.
    if ((++frames > 30 && sequencer.isFinished) || seconds >= view.totalSeconds) {
      pause();
      view.positionTick = 0;
      followAndDraw(view);
      return;
    }
    // After a seek the sequencer's clock takes a moment to arrive; until it
    // does (or a second has passed) the position stays where it was put.
    const target = view.seekTarget;
    if (target && Math.abs(seconds - target.seconds) > 0.5 && performance.now() - target.at < 1000) {
      requestAnimationFrame(frame);
      return;
    }
    view.seekTarget = null;
    view.positionTick = Math.min(view.song.lastTick, Math.max(0, view.tempoMap.tickAt(seconds)));
    followAndDraw(view);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

// The sequencer reads its own copy; the download keeps view.smf.
function load(view) {
  view.silencedInCopy = silencedSharing(view);
  const banks = new Map();
  if (view.soundFont) for (const t of view.voices.fmTracks) banks.set(t - 1, view.ownVoices.has(t));
  const offsets = engine.loadSong(view.smf, view.loop, new Set([...view.silencedInCopy].map((t) => t - 1)), banks);
  view.channelsOfTrack ??= view.song.tracks.map((track, i) => [...track.channels].map((channel) => (offsets[i] ?? 0) + channel));
  loaded = view;
}

function followAndDraw(view) {
  if (!view.roll) return;
  view.roll.position = view.positionTick;
  if (!view.userMoved) view.roll.follow(view.positionTick);
  view.onRollMoved?.();
  showPosition(view);
}

export function pause() {
  if (!playing) return;
  const view = playing;
  playing = null;
  engine.sequencer?.pause();
  engine.meter(false);
  setButton(view, false);
}

// A view that goes away (converted again, or removed) stops sounding.
export function forget(view) {
  if (playing === view) pause();
  if (loaded === view) loaded = null;
  if (current === view) current = null;
}

export function isPlaying(view) { return playing === view; }

// Where a view's song stands, in seconds of the song.
export function positionSeconds(view) { return view.tempoMap.secondsAt(view.positionTick); }

// Plays a view from a time of its song: a song converted anew while it
// played goes on from where the old one was.
export function playFrom(view, seconds) {
  view.positionTick = Math.min(view.song.lastTick, Math.max(0, view.tempoMap.tickAt(seconds)));
  return play(view);
}

function setButton(view, on) {
  view.controls.play.textContent = on ? texts.pause : texts.play;
}

// Moves the position to a tick; the roll follows the song again.
export function seek(view, tick) {
  view.positionTick = Math.min(view.song.lastTick, Math.max(0, tick));
  view.userMoved = false;
  if (loaded === view && engine.sequencer) {
    const seconds = view.tempoMap.secondsAt(view.positionTick);
    engine.sequencer.currentTime = seconds;
    view.seekTarget = { seconds, at: performance.now() };
  }
  followAndDraw(view);
}

function setLooping(view, on) {
  view.looping = on;
  if (loaded === view && engine.sequencer) engine.sequencer.loopCount = on ? Infinity : 0;
}

// Mute and solo of one track (its index in the MIDI file, 1-based).
export function setTrackSound(view, trackIndex, { mute, solo }) {
  if (mute !== undefined) (mute ? view.muted.add(trackIndex) : view.muted.delete(trackIndex));
  if (solo !== undefined) (solo ? view.soloed.add(trackIndex) : view.soloed.delete(trackIndex));
  if (loaded === view) applySound(view);
}

export function audible(view, trackIndex) {
  return view.soloed.size > 0 ? view.soloed.has(trackIndex) : !view.muted.has(trackIndex);
}

// The silenced tracks that share a channel with one that sounds: muting the
// channel would silence both, so the sequencer's copy leaves their notes out.
function silencedSharing(view) {
  const silenced = new Set();
  if (!view.channelsOfTrack) return silenced;
  const sounding = new Set();
  view.channelsOfTrack.forEach((channels, i) => {
    if (audible(view, i + 1)) for (const channel of channels) sounding.add(channel);
  });
  view.channelsOfTrack.forEach((channels, i) => {
    if (!audible(view, i + 1) && channels.some((channel) => sounding.has(channel))) silenced.add(i + 1);
  });
  return silenced;
}

const sameSet = (a, b) => a.size === b.size && [...a].every((x) => b.has(x));

// A new copy of the song takes over where the song stands.
function reload(view) {
  const seconds = engine.sequencer.currentTime;
  load(view);
  engine.sequencer.loopCount = view.looping ? Infinity : 0;
  engine.sequencer.currentTime = seconds;
  if (playing === view) engine.sequencer.play();
  else engine.sequencer.pause();
}

// An FM track (its index in the MIDI file, 1-based) plays the song's own
// voice (own) or the General MIDI instrument of the same number; heard at
// once while the song plays, the MIDI file left as it is.
export function setTrackVoices(view, trackIndex, own) {
  if (own) view.ownVoices.add(trackIndex);
  else view.ownVoices.delete(trackIndex);
  if (loaded === view && view.soundFont && engine.sequencer) {
    reload(view);
    applySound(view);
  }
}

// A channel sounds while any audible track plays on it; a silenced track on
// a channel that sounds is left out of a new copy, which takes over where
// the song stands.
function applySound(view) {
  if (!view.channelsOfTrack) return;
  if (!sameSet(silencedSharing(view), view.silencedInCopy ?? new Set())) reload(view);
  const sounding = new Set();
  const used = new Set();
  view.channelsOfTrack.forEach((channels, i) => {
    for (const channel of channels) {
      used.add(channel);
      if (audible(view, i + 1)) sounding.add(channel);
    }
  });
  for (const channel of used) engine.muteChannel(channel, !sounding.has(channel));
}

// Space plays and pauses the song that holds the focus, or else the one
// played last, except where Space types or presses.
export function spaceKey(event) {
  if (event.key !== ' ' || event.ctrlKey || event.metaKey || event.altKey) return;
  const target = event.target;
  const tag = target?.tagName;
  const presses = tag === 'BUTTON' || tag === 'SELECT' || tag === 'TEXTAREA' || tag === 'A' || target?.isContentEditable
    || (tag === 'INPUT' && target.type !== 'range');
  const view = viewOfArticle.get(target?.closest?.('article.song')) ?? current;
  if (presses || !view) return;
  event.preventDefault();
  toggle(view);
}

// What the player has sounded so far: the synthesiser's note-ons per
// channel and the peaks before the limiter and at the output, for a look
// from the browser's console (the page's test reads it too).
// resetPeaks starts the peaks again from silence.
// presets: per channel the presets its program changes chose, with their
// banks (the song's voices have theirs moved up by SONG_BANK_OFFSET);
// resetPresets starts that list again.
window.tovoPlayerReport = ({ resetPeaks = false, resetPresets = false } = {}) => {
  const report = { noteOns: [...engine.noteOns].map((n) => n ?? 0), noteOnsByKey: Object.fromEntries(engine.noteOnsByKey),
                   peaks: engine.peaks(), presets: Object.fromEntries(engine.presetsChosen),
                   songBankOffset: SONG_BANK_OFFSET,
                   playing: playing ? playing.midiName : null };
  if (resetPeaks) engine.resetPeaks();
  if (resetPresets) engine.presetsChosen.clear();
  return report;
};
