// The converter in a worker of its own, so that a long song or many of them
// never hold up the page. Requests are answered in the order they came;
// those that come while the module still loads wait for it.
/* global createTovo, importScripts */
importScripts('tovo.js');

const loaded = createTovo();
loaded.then(() => postMessage({ ready: true }), (error) => postMessage({ failed: String(error) }));

let queue = loaded;
onmessage = ({ data }) => {
  queue = queue.then((tovo) => {
    const { id, bytes, options, name, soundFont } = data;
    let answer;
    try {
      // The SoundFont of the song's FM voices, asked for when a song is to
      // play with them; its MIDI file is not the download's (the bank is
      // sent with every program change), so only the SoundFont goes back.
      if (soundFont) {
        const r = tovo.convert(bytes, { ...options, soundFont: true }, name);
        answer = { id, status: r.status, soundFont: r.soundFont, err: r.err };
        postMessage(answer, [answer.soundFont.buffer]);
        return tovo;
      }
      const r = tovo.convert(bytes, options, name);
      // The player's look inside a converted song: its loop section and
      // what each track plays.
      const facts = r.status === 0 ? tovo.inspect(bytes, options, name) : null;
      answer = { id, status: r.status, smf: r.smf, out: r.out, err: r.err, facts };
    } catch (error) {
      answer = { id, error: String(error) };
    }
    const moved = answer.smf ? [answer.smf.buffer, answer.out.buffer, answer.err.buffer] : [];
    postMessage(answer, moved);
    return tovo;
  }, () => undefined);
};
