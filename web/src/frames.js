// Work for the next animation frames, a few milliseconds of it a frame, so
// that many songs coming at once never hold the page up for long: what does
// not fit in one frame waits for the next.
const BUDGET_MS = 8;
const jobs = [];
let asked = false;

function run() {
  asked = false;
  const until = performance.now() + BUDGET_MS;
  while (jobs.length && performance.now() < until) jobs.shift()();
  if (jobs.length) ask();
}

function ask() {
  if (asked) return;
  asked = true;
  requestAnimationFrame(run);
}

export function inFrames(job) {
  jobs.push(job);
  ask();
}
