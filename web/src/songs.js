// The songs on the page, in the order they came. Each keeps the name it came
// with, for the converter's messages, and a label for the page: a second
// song of the same name is kept as well and shown with its number, and its
// download gets the number too, so that no file takes another's place.

export function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The command writes NAME.MID for NAME.zmd: the extension is cut at the last
// dot that does not open the name.
export function midiName(name, number = 1) {
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  return number === 1 ? `${stem}.MID` : `${stem} (${number}).MID`;
}

export class SongList {
  constructor() {
    this.songs = [];
    this.nextId = 1;
  }

  // Returns the new song, or null when the very same file is already here.
  add(name, bytes) {
    const namesakes = this.songs.filter((s) => s.name === name);
    if (namesakes.some((s) => sameBytes(s.bytes, bytes))) return null;
    // The number is one past the highest in use, so that a removal never
    // makes two songs share one.
    const number = namesakes.reduce((most, s) => Math.max(most, s.number), 0) + 1;
    const song = {
      id: this.nextId++, name, bytes, number,
      label: number === 1 ? name : `${name} (${number})`,
      midiName: midiName(name, number),
    };
    this.songs.push(song);
    return song;
  }

  remove(id) { this.songs = this.songs.filter((s) => s.id !== id); }

  clear() { this.songs = []; }

  has(id) { return this.songs.some((s) => s.id === id); }

  get length() { return this.songs.length; }

  [Symbol.iterator]() { return this.songs[Symbol.iterator](); }
}
