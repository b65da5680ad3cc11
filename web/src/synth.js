// The page's sound: a SoundFont synthesiser in an audio worklet
// (spessasynth_lib) with a General MIDI SoundFont, a master volume, and a
// limiter with a ceiling below full scale behind it. The SoundFont, the
// synthesiser's library and its worklet are fetched once after the page is
// usable and kept in the browser's cache, so that a later visit, online or
// not, plays without fetching them again.
export const GM_SOUNDFONT_URL = 'TimGM6mb.sf2';
const PROCESSOR_URL = 'spessasynth_processor.min.js';
const LIBRARY_URL = 'synth-library.js';
// Named for what it holds: a new SoundFont or synthesiser version takes a
// new name, and the caches of older names are dropped.
const CACHE_NAME = 'tovo-player-timgm6mb-1.3-spessasynth-4.3.14';
const CACHE_PREFIX = 'tovo-player-';
const GM_BANK_ID = 'gm';
// The ceiling: nothing leaves the page above it, whatever the song does.
export const CEILING = 0.95;
const LINEAR_UP_TO = 0.8;

// The SoundFont's bytes from the cache, or fetched and put there.
export async function cachedBytes(url) {
  if (!('caches' in window)) return fetchBytes(url);
  for (const name of await caches.keys())
    if (name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME) await caches.delete(name);
  const cache = await caches.open(CACHE_NAME);
  const kept = await cache.match(url);
  if (kept) return kept.arrayBuffer();
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  await cache.put(url, response.clone());
  return response.arrayBuffer();
}

// Runs a script from its bytes; it leaves what it defines on window.
function runScript(bytes) {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
    const script = document.createElement('script');
    script.src = url;
    script.onload = () => { URL.revokeObjectURL(url); resolve(); };
    script.onerror = () => { URL.revokeObjectURL(url); reject(new Error('the synthesiser\'s library did not run')); };
    document.head.append(script);
  });
}

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return response.arrayBuffer();
}

// Straight up to LINEAR_UP_TO, then bent smoothly towards CEILING; an input
// beyond full scale takes the curve's end, so the output never passes it.
function ceilingCurve() {
  const points = 4097;
  const curve = new Float32Array(points);
  const room = CEILING - LINEAR_UP_TO;
  for (let i = 0; i < points; ++i) {
    const x = (i / (points - 1)) * 2 - 1;
    const size = Math.abs(x);
    const y = size <= LINEAR_UP_TO ? size : LINEAR_UP_TO + room * Math.tanh((size - LINEAR_UP_TO) / room);
    curve[i] = Math.sign(x) * y;
  }
  return curve;
}

// The peak of what passes a point of the chain, read often enough that no
// sample between two readings is missed (the analyser's window is longer
// than the interval).
class PeakMeter {
  constructor(context, source) {
    this.analyser = context.createAnalyser();
    this.analyser.fftSize = 8192;
    source.connect(this.analyser);
    this.buffer = new Float32Array(this.analyser.fftSize);
    this.peak = 0;
  }

  read() {
    this.analyser.getFloatTimeDomainData(this.buffer);
    for (const sample of this.buffer) this.peak = Math.max(this.peak, Math.abs(sample));
  }
}

export class AudioEngine {
  constructor() {
    this.gmBytes = null;       // the General MIDI SoundFont, once fetched
    this.gmLoading = null;
    this.started = null;       // the promise of the synthesiser, from the first Play
    this.volume = 0.8;
    // Note-ons the synthesiser sounded, per channel (0..63): a muted channel
    // counts none.
    this.noteOns = [];
    this.noteOnsByKey = new Map();  // channel * 128 + key -> count
    this.levels = null;
    this.meterTimer = 0;
  }

  // Fetches the SoundFont, the synthesiser's library and its worklet;
  // called once the page is usable.
  loadGeneralMidi() {
    this.gmLoading ??= Promise.all([cachedBytes(GM_SOUNDFONT_URL), cachedBytes(PROCESSOR_URL), cachedBytes(LIBRARY_URL)])
      .then(async ([bytes, processor, library]) => {
        this.gmBytes = bytes;
        this.processorUrl ??= URL.createObjectURL(new Blob([processor], { type: 'text/javascript' }));
        if (!window.tovoSynthLibrary) await runScript(library);
        this.library = window.tovoSynthLibrary;
        return bytes;
      })
      .catch((error) => { this.gmLoading = null; throw error; });
    return this.gmLoading;
  }

  // The synthesiser and its sequencer, made at the first Play. Browsers
  // let sound start only on a click, so the audio context is made at once,
  // before anything is awaited.
  start() {
    this.context ??= new AudioContext({ latencyHint: 'playback' });
    this.started ??= this.make(this.context).catch((error) => { this.started = null; throw error; });
    return this.started;
  }

  async make(context) {
    const bank = await this.loadGeneralMidi();
    await context.audioWorklet.addModule(this.processorUrl);
    const { Sequencer, WorkletSynthesizer } = this.library;
    const synth = new WorkletSynthesizer(context);
    await synth.isReady;
    await synth.soundBankManager.addSoundBank(bank, GM_BANK_ID);
    // The songs set their own reverb and chorus depths; the SoundFont's
    // defaults stay.
    this.gain = context.createGain();
    this.gain.gain.value = this.volume;
    // A limiter that holds the sum of many voices down, and the ceiling that
    // catches what its attack lets through.
    const limiter = new DynamicsCompressorNode(context, { threshold: -6, knee: 4, ratio: 20, attack: 0.002, release: 0.2 });
    const ceiling = new WaveShaperNode(context, { curve: ceilingCurve(), oversample: 'none' });
    synth.connect(this.gain);
    this.gain.connect(limiter);
    limiter.connect(ceiling);
    ceiling.connect(context.destination);
    this.levels = { beforeLimiter: new PeakMeter(context, this.gain), output: new PeakMeter(context, ceiling) };
    synth.eventHandler.addEvent('noteOn', 'tovo-count', ({ channel, midiNote }) => {
      this.noteOns[channel] = (this.noteOns[channel] ?? 0) + 1;
      const key = channel * 128 + midiNote;
      this.noteOnsByKey.set(key, (this.noteOnsByKey.get(key) ?? 0) + 1);
    });
    const sequencer = new Sequencer(synth, { skipToFirstNoteOn: false });
    sequencer.loopCount = 0;
    this.synth = synth;
    this.sequencer = sequencer;
    return this;
  }

  // Where a song's own SoundFont (the bank of its FM voices, which the
  // library is to make) is handed to the synthesiser, beside the General
  // MIDI one; the tracks then choose between them by bank. Nothing calls it
  // until the library makes such a bank.
  async addSongSoundFont(id, bytes) {
    await this.start();
    await this.synth.soundBankManager.addSoundBank(bytes, id);
  }

  // A song for the sequencer, read from its own copy of the MIDI file;
  // loop: {startTick, endTick} or null; silenced: the tracks (0-based in the
  // file) whose notes the copy leaves out, for tracks that share a channel
  // with one that sounds. Returns per track of the file the offset of its
  // port's channels in the synthesiser.
  loadSong(smf, loop, silenced = new Set()) {
    const midi = this.library.BasicMIDI.fromArrayBuffer(smf.slice().buffer);
    if (loop) midi.loop = { start: loop.startTick, end: loop.endTick, type: 'hard' };
    if (silenced.size) {
      for (const index of silenced) {
        const track = midi.tracks[index];
        if (!track) continue;
        for (let i = track.events.length - 1; i >= 0; --i) {
          const kind = track.events[i].statusByte & 0xf0;
          if (kind === 0x90 || kind === 0x80) track.deleteEvent(i);
        }
      }
      midi.flush();
    }
    this.sequencer.loadNewSongList([midi]);
    return midi.tracks.map((track) => midi.portChannelOffsetMap[track.port] ?? 0);
  }

  setVolume(value) {
    this.volume = value;
    if (this.gain) this.gain.gain.setTargetAtTime(value, this.context.currentTime, 0.02);
  }

  // The peaks are read while something plays.
  meter(on) {
    clearInterval(this.meterTimer);
    if (on && this.levels)
      this.meterTimer = setInterval(() => { this.levels.beforeLimiter.read(); this.levels.output.read(); }, 50);
  }

  peaks() {
    return this.levels ? { beforeLimiter: this.levels.beforeLimiter.peak, output: this.levels.output.peak } : null;
  }

  resetPeaks() {
    if (!this.levels) return;
    this.levels.beforeLimiter.peak = 0;
    this.levels.output.peak = 0;
  }

  muteChannel(channel, muted) {
    const entry = this.synth?.midiChannels[channel];
    if (entry && entry.systemParameters.isMuted !== muted) entry.setSystemParameter('isMuted', muted);
  }
}
