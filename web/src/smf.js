// Reads back what the converter wrote, for the tracks table and the piano
// roll: per track its port, name, notes and marks. It trusts the file only
// as far as it checks it: a chunk or event running past the end stops the
// track, it never reads outside the bytes.

const LOOP_MARK = 0x58;  // FF 7F 02 58 00 opens a loop section, 58 01 closes it

function readVarLen(bytes, pos, end) {
  let value = 0;
  for (let i = 0; i < 4 && pos < end; ++i) {
    const b = bytes[pos++];
    value = (value << 7) | (b & 0x7f);
    if (!(b & 0x80)) return [value, pos];
  }
  return [-1, end];
}

function latin(bytes, from, to) {
  return bytes.subarray(from, to);
}

function parseTrack(bytes, pos, end, index) {
  const track = { index, port: 0, nameBytes: null, channels: new Set(), notes: [],
                  loopMarks: [], cueMarks: [], tempos: [], lastTick: 0 };
  const sounding = new Map();  // channel * 128 + key -> list of [start, velocity]
  let tick = 0;
  let status = 0;
  const noteOff = (ch, key, at) => {
    const list = sounding.get(ch * 128 + key);
    if (!list || list.length === 0) return;
    const [start, velocity] = list.shift();
    track.notes.push({ start, end: at, key, velocity, channel: ch, port: track.port });
  };
  while (pos < end) {
    let delta;
    [delta, pos] = readVarLen(bytes, pos, end);
    if (delta < 0) break;
    tick += delta;
    let b = bytes[pos];
    if (b === 0xff) {
      const type = bytes[pos + 1];
      let length;
      [length, pos] = readVarLen(bytes, pos + 2, end);
      if (length < 0 || pos + length > end) break;
      const data = bytes.subarray(pos, pos + length);
      pos += length;
      if (type === 0x2f) { track.lastTick = tick; break; }
      if (type === 0x21 && length === 1) track.port = data[0] & 3;
      if (type === 0x03 && track.nameBytes === null) track.nameBytes = latin(data, 0, length);
      if (type === 0x7f && length === 2 && data[0] === LOOP_MARK)
        track.loopMarks.push({ tick, opens: data[1] === 0 });
      if (type === 0x51 && length === 3)
        track.tempos.push({ tick, microseconds: (data[0] << 16) | (data[1] << 8) | data[2] });
      if (type === 0x07) track.cueMarks.push({ tick, text: String.fromCharCode(...data) });
      continue;
    }
    if (b === 0xf0 || b === 0xf7) {
      let length;
      [length, pos] = readVarLen(bytes, pos + 1, end);
      if (length < 0) break;
      pos += length;
      continue;
    }
    if (b & 0x80) { status = b; ++pos; }
    if (!(status & 0x80)) break;
    const kind = status & 0xf0;
    const ch = status & 0x0f;
    const d1 = bytes[pos];
    const size = kind === 0xc0 || kind === 0xd0 ? 1 : 2;
    const d2 = size === 2 ? bytes[pos + 1] : 0;
    pos += size;
    if (kind === 0x90 && d2 > 0) {
      const slot = ch * 128 + d1;
      if (!sounding.has(slot)) sounding.set(slot, []);
      sounding.get(slot).push([tick, d2]);
      track.channels.add(ch);
    } else if (kind === 0x80 || kind === 0x90) {
      noteOff(ch, d1, tick);
    }
    track.lastTick = tick;
  }
  // A note the file never ends is drawn to the end of its track.
  for (const [slot, list] of sounding)
    for (const [start, velocity] of list)
      track.notes.push({ start, end: track.lastTick, key: slot & 127, velocity,
                         channel: slot >> 7, port: track.port });
  track.notes.sort((a, b) => a.start - b.start);
  return track;
}

export function parseSmf(bytes) {
  const text = (p) => String.fromCharCode(...bytes.subarray(p, p + 4));
  if (bytes.length < 14 || text(0) !== 'MThd') throw new Error('not a MIDI file');
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const division = view.getUint16(12);
  const tracks = [];
  let pos = 8 + view.getUint32(4);
  while (pos + 8 <= bytes.length) {
    const length = view.getUint32(pos + 4);
    const start = pos + 8;
    const end = Math.min(bytes.length, start + length);
    if (text(pos) === 'MTrk') tracks.push(parseTrack(bytes, start, end, tracks.length + 1));
    pos = start + length;
  }
  const song = { division, tracks, lastTick: 0, lowKey: 127, highKey: 0, noteCount: 0,
                 loopMarks: [], cueMarks: [], tempos: [] };
  for (const t of tracks) {
    song.lastTick = Math.max(song.lastTick, t.lastTick);
    for (const n of t.notes) {
      song.lowKey = Math.min(song.lowKey, n.key);
      song.highKey = Math.max(song.highKey, n.key);
    }
    song.noteCount += t.notes.length;
    song.loopMarks.push(...t.loopMarks);
    song.cueMarks.push(...t.cueMarks);
    for (const change of t.tempos) song.tempos.push(change);
  }
  // A stable sort: of two changes at one tick the later in the file wins.
  song.tempos.sort((a, b) => a.tick - b.tick);
  if (song.lowKey > song.highKey) { song.lowKey = 48; song.highKey = 72; }
  return song;
}
