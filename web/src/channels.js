// "Channels to leave out" in the command's list syntax, so that what a
// reader types here works the same after -m: items apart by commas, each a
// channel (an optional port letter a..d, then 1..16) or a range of two,
// where a missing end means the port's first or last channel.

const PER_PORT = 16;

function readEnd(text, pos) {
  let port = 0;
  const letter = text[pos]?.toLowerCase();
  if (letter >= 'a' && letter <= 'd') {
    port = letter.charCodeAt(0) - 97;
    ++pos;
  }
  let digits = '';
  while (pos < text.length && text[pos] >= '0' && text[pos] <= '9') digits += text[pos++];
  return { port, number: digits === '' ? null : Number(digits), pos };
}

// Returns a mask of 64 entries (1 converted, 0 left out), or null when the
// list is malformed; an empty list leaves every channel in.
export function maskLeavingOut(list) {
  const mask = new Array(4 * PER_PORT).fill(1);
  const text = list.replace(/\s+/g, '');
  if (text === '') return mask;
  for (const item of text.split(',')) {
    let first = readEnd(item, 0);
    let last = first;
    let pos = first.pos;
    if (item[pos] === '-') {
      last = readEnd(item, pos + 1);
      pos = last.pos;
      if (first.number === null && last.number !== null) first = { port: last.port, number: 1 };
      else if (first.number !== null && last.number === null) last = { port: first.port, number: PER_PORT };
    }
    if (pos !== item.length) return null;
    for (const end of [first, last]) {
      if (end.number === null || end.number < 1 || end.number > PER_PORT) return null;
    }
    const from = first.port * PER_PORT + first.number - 1;
    const to = last.port * PER_PORT + last.number - 1;
    for (let entry = from; entry <= to; ++entry) mask[entry] = 0;
  }
  return mask;
}

export function channelName(port, channel) {
  return 'ABCD'[port] + (channel + 1);
}
