// What each track of a converted song plays, for the tracks table: the
// General MIDI program's name for MIDI tracks, the FM voice's number and
// name for FM tracks, from the library's look inside the song. The MIDI
// file holds the enabled tracks in the song's order after its conductor
// track, so the n-th of them is the MIDI file's track n + 1.
import { gmProgramName } from './gm_names.js';
import { texts } from './texts.js';

const DRUM_CHANNEL = 10;  // 1-based, as the song's facts give it
const SHOWN = 3;          // programs named in full; the rest are counted

// facts: inspect()'s result; decode: the song's cp932 bytes as text.
// Returns a Map from the MIDI file's track index (1-based) to the text.
export function instrumentsByTrack(facts, decode) {
  const byTrack = new Map();
  if (!facts || facts.status !== 0) return byTrack;
  const voices = new Map(facts.voices.map((v) => [v.number, decode(v.name)]));
  const enabled = facts.tracks.filter((t) => t.source !== 'disabled');
  enabled.forEach((track, order) => byTrack.set(order + 2, { text: describe(track, voices), name: decode(track.name) }));
  return byTrack;
}

// The MIDI file's track numbers (1-based) of the FM tracks that play notes.
export function fmTracksOf(facts) {
  if (!facts || facts.status !== 0) return [];
  return facts.tracks.filter((t) => t.source !== 'disabled')
    .flatMap((track, order) => (track.source === 'fm' && track.notes > 0 ? [order + 2] : []));
}

function describe(track, voices) {
  const names = track.programs.map((use) => {
    if (track.source === 'fm') {
      const name = voices.get(use.program);
      return name ? `@${use.program} ${name}` : `@${use.program}`;
    }
    if (track.source === 'midi') {
      const bank = use.bankMsb > 0 || use.bankLsb > 0 ? texts.bank(Math.max(0, use.bankMsb), Math.max(0, use.bankLsb)) : '';
      if (track.channel === DRUM_CHANNEL) return `${texts.drumKit} ${use.program}${bank}`;
      return gmProgramName(use.program - 1) + bank;
    }
    return `@${use.program}`;
  });
  const unique = [...new Set(names)];
  if (unique.length === 0) {
    if (track.source === 'midi' && track.channel === DRUM_CHANNEL) return texts.drumKit;
    return track.source === 'adpcm' ? 'ADPCM' : '';
  }
  const more = unique.length - SHOWN;
  return more > 0 ? texts.andMore(unique.slice(0, SHOWN).join(', '), more) : unique.join(', ');
}
