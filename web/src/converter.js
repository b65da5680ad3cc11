// The page's side of the converter's worker: one promise per song, answered
// in the order asked. Asking before the worker is ready is fine: the worker
// keeps the requests until it is.

export class Converter {
  constructor(url) {
    this.worker = new Worker(url);
    this.waiting = new Map();
    this.nextId = 1;
    this.ready = new Promise((resolve, reject) => {
      this.worker.addEventListener('message', ({ data }) => {
        if (data.ready) resolve();
        else if (data.failed) reject(new Error(data.failed));
        else this.answer(data);
      });
      this.worker.addEventListener('error', (event) => reject(new Error(event.message || 'the worker failed')));
    });
  }

  // bytes is copied, not moved: the page keeps the song for the next change.
  convert(bytes, options, name) { return this.ask({ bytes, options, name }); }

  // The SoundFont of the song's FM voices: {status, soundFont, err}, the
  // SoundFont empty when the song's FM tracks select no voice it defines.
  soundFont(bytes, options, name) { return this.ask({ bytes, options, name, soundFont: true }); }

  ask(request) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ id, ...request });
    });
  }

  answer(data) {
    const promise = this.waiting.get(data.id);
    if (!promise) return;
    this.waiting.delete(data.id);
    if (data.error) promise.reject(new Error(data.error));
    else promise.resolve(data);
  }
}
