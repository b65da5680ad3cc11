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
// The SoundFont of a song's FM voices stands beside the General MIDI one,
// its banks moved up by this much (TimGM6mb has banks 0 and 128 only), so
// that an FM track reaches a voice of its song by sending the bank moved up
// before its program change, and the General MIDI instrument of the same
// number by sending the bank as it is. One song's voices are loaded at a
// time, under one name.
export const SONG_BANK_OFFSET = 64;
const SONG_BANK_ID = 'song';
const BANK_SELECT = 0;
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
    // The last presets the channels chose, as the synthesiser reports them:
    // channel -> [{bankMSB, program, name}] in order, for the page's test.
    this.presetsChosen = new Map();
    this.songBank = null;  // the bytes of the song's SoundFont now loaded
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
    synth.eventHandler.addEvent('programChange', 'tovo-presets', ({ channel, bankMSB, program, name }) => {
      const chosen = this.presetsChosen.get(channel) ?? [];
      chosen.push({ bankMSB, program, name });
      if (chosen.length > 64) chosen.shift();  // the last ones are kept
      this.presetsChosen.set(channel, chosen);
    });
    const sequencer = new Sequencer(synth, { skipToFirstNoteOn: false });
    sequencer.loopCount = 0;
    this.synth = synth;
    this.sequencer = sequencer;
    return this;
  }

  // A song's own SoundFont (the bank of its FM voices, which the library
  // makes), handed to the synthesiser beside the General MIDI one, in place
  // of the song's before; the tracks then choose between them by bank.
  // The synthesiser takes a copy: the page keeps the bytes for the download.
  async addSongSoundFont(id, bytes) {
    await this.start();
    if (this.songBank?.id === id && this.songBank.bytes === bytes) return;
    this.songBank = null;
    await this.synth.soundBankManager.addSoundBank(bytes.slice().buffer, SONG_BANK_ID, SONG_BANK_OFFSET);
    this.songBank = { id, bytes };
  }

  // A song for the sequencer, read from its own copy of the MIDI file;
  // loop: {startTick, endTick} or null; silenced: the tracks (0-based in the
  // file) whose notes the copy leaves out, for tracks that share a channel
  // with one that sounds; banks: per track (0-based) that chooses between
  // the song's voices and General MIDI, true for the song's voices. Returns
  // per track of the file the offset of its port's channels in the
  // synthesiser.
  loadSong(smf, loop, silenced = new Set(), banks = new Map()) {
    const midi = this.library.BasicMIDI.fromArrayBuffer(smf.slice().buffer);
    for (const [index, own] of banks) {
      const track = midi.tracks[index];
      if (track) this.chooseBanks(track, own ? SONG_BANK_OFFSET : 0);
    }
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
    if (banks.size && !silenced.size) midi.flush();
    this.sequencer.loadNewSongList([midi]);
    return midi.tracks.map((track) => midi.portChannelOffsetMap[track.port] ?? 0);
  }

  // Every program change of the track gets a bank select just before it:
  // the bank the track chose last, moved by offset. A track that shares its
  // channel with another so finds its own bank whatever the other sent.
  chooseBanks(track, offset) {
    const { MIDIMessage } = this.library;
    const chosen = new Array(16).fill(0);
    for (let i = 0; i < track.events.length; ++i) {
      const event = track.events[i];
      const kind = event.statusByte & 0xf0;
      const channel = event.statusByte & 0x0f;
      if (kind === 0xb0 && event.data[0] === BANK_SELECT) {
        chosen[channel] = event.data[1];
        event.data[1] = Math.min(127, chosen[channel] + offset);
      } else if (kind === 0xc0) {
        track.addEvent(MIDIMessage.controllerChange(event.ticks, channel, BANK_SELECT,
                                                    Math.min(127, chosen[channel] + offset)), i);
        ++i;
      }
    }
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
