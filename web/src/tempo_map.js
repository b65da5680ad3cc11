// Ticks and seconds of one MIDI file from its tempo changes (500,000 µs a
// quarter note until the first), for the player's clock: the position bar,
// the time as m:ss and the tempo at the playing position.
const DEFAULT_MICROSECONDS = 500000;

export class TempoMap {
  // tempos: [{tick, microseconds}] in order of their ticks; of two at one
  // tick the later holds.
  constructor(division, tempos) {
    this.division = Math.max(1, division);
    this.segments = [{ tick: 0, seconds: 0, microseconds: DEFAULT_MICROSECONDS }];
    for (const change of tempos) {
      const last = this.segments[this.segments.length - 1];
      const seconds = last.seconds + this.span(last, change.tick - last.tick);
      if (change.tick === last.tick) this.segments[this.segments.length - 1] = { ...last, microseconds: change.microseconds };
      else this.segments.push({ tick: change.tick, seconds, microseconds: change.microseconds });
    }
  }

  span(segment, ticks) { return (ticks * segment.microseconds) / (this.division * 1e6); }

  // The last segment that starts at or before `at` in the given unit.
  segmentAt(at, unit) {
    let low = 0;
    let high = this.segments.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.segments[mid][unit] <= at) low = mid;
      else high = mid - 1;
    }
    return this.segments[low];
  }

  secondsAt(tick) {
    const segment = this.segmentAt(tick, 'tick');
    return segment.seconds + this.span(segment, tick - segment.tick);
  }

  tickAt(seconds) {
    const segment = this.segmentAt(seconds, 'seconds');
    return segment.tick + ((seconds - segment.seconds) * this.division * 1e6) / segment.microseconds;
  }

  beatsPerMinuteAt(tick) { return 60e6 / this.segmentAt(tick, 'tick').microseconds; }
}

// 197.7 s reads 3:17: whole seconds, cut rather than rounded, as a clock.
export function minutesAndSeconds(seconds) {
  const whole = Math.max(0, Math.floor(seconds + 1e-9));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}
