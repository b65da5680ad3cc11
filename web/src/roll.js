// The piano roll of one converted song on a canvas: notes as bars, one
// colour per MIDI channel (lighter for the ports after A), the loop markers
// and the cut marks as vertical lines, and while the song plays the position
// as a white line. The view is a window of ticks: zoom changes how many
// ticks a pixel holds, scroll where the window starts.

export const POSITION_COLOUR = '#ffffff';
const BACKGROUND = '#14161c';
const OCTAVE_LINE = '#262a33';
const LOOP_COLOUR = '#3ddc84';
const CUT_COLOUR = '#ff5a5a';

// Sixteen colours that stay apart on the dark background, none of them
// white, so the position line stays unmistakable; the ports after A are
// drawn lighter.
const PALETTE = [
  [0, 85], [30, 90], [55, 90], [95, 70], [140, 70], [175, 80], [200, 90], [225, 85],
  [265, 80], [290, 75], [320, 85], [345, 70], [15, 50], [75, 45], [185, 45], [240, 40],
];

export function channelColour(port, channel) {
  const [hue, saturation] = PALETTE[channel & 15];
  return `hsl(${hue}, ${saturation}%, ${55 + port * 8}%)`;
}

export class PianoRoll {
  constructor(canvas, song) {
    this.canvas = canvas;
    this.song = song;
    this.start = 0;           // first tick in view
    this.ticksPerPixel = 1;   // set by fit()
    this.position = null;     // playing tick, or null
    this.fit();
  }

  get span() { return Math.max(1, this.song.lastTick); }

  width() { return this.canvas.width; }

  fit() {
    this.ticksPerPixel = this.span / Math.max(1, this.width());
    this.start = 0;
  }

  // factor > 1 shows fewer ticks; the tick under `atX` stays in place.
  zoom(factor, atX = this.width() / 2) {
    const anchor = this.start + atX * this.ticksPerPixel;
    const most = this.span / Math.max(1, this.width());
    this.ticksPerPixel = Math.min(most, Math.max(1 / 16, this.ticksPerPixel / factor));
    this.start = anchor - atX * this.ticksPerPixel;
    this.clamp();
  }

  scrollBy(pixels) {
    this.start += pixels * this.ticksPerPixel;
    this.clamp();
  }

  scrollTo(fraction) {
    this.start = fraction * this.maxStart();
    this.clamp();
  }

  // Rounding of span / width * width must not leave a sliver to scroll.
  maxStart() {
    const rest = this.span - this.width() * this.ticksPerPixel;
    return rest > this.span * 1e-9 ? rest : 0;
  }

  scrollFraction() { const m = this.maxStart(); return m === 0 ? 0 : this.start / m; }

  clamp() { this.start = Math.min(this.maxStart(), Math.max(0, this.start)); }

  // Keeps the playing position in view, a page at a time.
  follow(tick) {
    const end = this.start + this.width() * this.ticksPerPixel;
    if (tick < this.start || tick > end) {
      this.start = tick - this.width() * this.ticksPerPixel * 0.1;
      this.clamp();
    }
  }

  x(tick) { return (tick - this.start) / this.ticksPerPixel; }

  draw() {
    const { canvas, song } = this;
    const g = canvas.getContext('2d');
    const w = canvas.width;
    const h = canvas.height;
    g.fillStyle = BACKGROUND;
    g.fillRect(0, 0, w, h);
    const low = song.lowKey - 2;
    const keys = song.highKey + 2 - low + 1;
    const rowH = h / keys;
    const y = (key) => h - (key - low + 1) * rowH;
    g.fillStyle = OCTAVE_LINE;
    for (let key = low; key <= low + keys; ++key)
      if (key % 12 === 0) g.fillRect(0, Math.round(y(key) + rowH), w, 1);
    const first = this.start;
    const last = this.start + w * this.ticksPerPixel;
    for (const track of song.tracks) {
      for (const note of track.notes) {
        if (note.start > last) break;
        if (note.end < first) continue;
        g.fillStyle = channelColour(note.port, note.channel);
        const x0 = this.x(note.start);
        const x1 = Math.max(x0 + 1, this.x(note.end));
        g.fillRect(x0, y(note.key), Math.max(1, x1 - x0 - 0.5), Math.max(1, rowH - 0.5));
      }
    }
    this.marks(g, song.loopMarks, LOOP_COLOUR, (m) => (m.opens ? 'loop ▶' : '◀ loop'));
    this.marks(g, song.cueMarks, CUT_COLOUR, (m) => m.text);
    if (this.position !== null) {
      g.fillStyle = POSITION_COLOUR;
      g.fillRect(Math.round(this.x(this.position)), 0, 2, h);
    }
  }

  marks(g, marks, colour, label) {
    const seen = new Set();
    g.font = '11px sans-serif';
    for (const mark of marks) {
      const key = `${mark.tick}:${label(mark)}`;
      if (seen.has(key)) continue;
      seen.add(key);
      const x = Math.round(this.x(mark.tick));
      if (x < -40 || x > this.canvas.width) continue;
      g.fillStyle = colour;
      g.fillRect(x, 0, 1, this.canvas.height);
      g.fillText(label(mark), x + 3, 12 + 12 * (seen.size % 2));
    }
  }
}
