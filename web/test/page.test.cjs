// The page in a real browser (Debian's Chromium, driven by playwright-core):
// songs go in through the file input, and what comes out is checked against
// the command line, the canvas pixels and the browser's own console.
//
// Environment: TOVO_SITE_URL (the served site), TOVO_BINARY (the native
// command, for the reference bytes), TOVO_SOURCE_DIR, TOVO_SHARED_ZMD_DIR
// (real songs; their tests skip when it is absent), TOVO_MARKS_ZMD (a made
// song with loop markers and cut marks), TOVO_VOICES_ZMD (a made song with
// named FM voices), TOVO_TEST_OUT (where the screenshots go).
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const siteUrl = process.env.TOVO_SITE_URL;
const binary = process.env.TOVO_BINARY;
const sourceDir = process.env.TOVO_SOURCE_DIR;
const sharedZmd = process.env.TOVO_SHARED_ZMD_DIR;
const outDir = process.env.TOVO_TEST_OUT;
const marksSong = process.env.TOVO_MARKS_ZMD;
const voicesSong = process.env.TOVO_VOICES_ZMD;
const hello = path.join(sourceDir, 'examples', 'hello.zmd');
const realSong = sharedZmd && path.join(sharedZmd, 'OLDPIC.ZMD');
const japaneseTitleSong = sharedZmd && path.join(sharedZmd, 'OPN.ZMD');
const fmSong = sharedZmd && path.join(sharedZmd, 'OSB.ZMD');
const haveRealSongs = !!realSong && fs.existsSync(realSong) && fs.existsSync(japaneseTitleSong) && fs.existsSync(fmSong);
const noRealSongs = haveRealSongs ? false : `no real songs at ${sharedZmd} (the shared song folder is absent)`;
// Playback and the keyboard are tried on a real song where there is one.
const shown = haveRealSongs ? 'OLDPIC.MID' : 'hello.MID';
const shownSong = haveRealSongs ? realSong : hello;

let browser;
let page;
const consoleErrors = [];
const foreignRequests = [];
const firstVisitRequests = [];

function commandBytes(args, song) {
  return execFileSync(binary, ['-c', ...args, song], { maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] });
}

// The title as the command prints it, decoded by iconv rather than by the
// table the library and the page use. Under a Shift-JIS locale the command
// prints its texts' own cp932 bytes, whatever the machine's locales are.
function commandTitle(song) {
  const err = execFileSync('sh', ['-c', `"$0" -c "$1" 2>&1 >/dev/null | iconv -f CP932 -t UTF-8`, binary, song],
                           { env: { ...process.env, LC_ALL: 'ja_JP.SJIS', LANGUAGE: '' } });
  const text = err.toString('utf8');
  const at = text.indexOf('TITLE:');
  return at < 0 ? '' : text.slice(at + 6).split(/\r?\n/)[0].trim();
}

function songArticle(fileName) {
  return page.locator('article.song', { has: page.locator(`a[download="${fileName}"]`) });
}

async function downloadedBytes(fileName) {
  const link = page.locator(`a[download="${fileName}"]`);
  assert.equal(await link.count(), 1, `one download link named ${fileName}`);
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  assert.equal(download.suggestedFilename(), fileName);
  return fs.readFileSync(await download.path());
}

// Pixels of the note colours (saturated; the background, grid and position
// line are grey or white) in the song's piano roll.
async function notePixels(fileName) {
  return songArticle(fileName).locator('canvas').evaluate((canvas) => {
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let count = 0;
    for (let i = 0; i < data.length; i += 4) {
      const hi = Math.max(data[i], data[i + 1], data[i + 2]);
      const lo = Math.min(data[i], data[i + 1], data[i + 2]);
      if (hi - lo > 80) ++count;
    }
    return count;
  });
}

// The columns where the position line (pure white, full height) stands.
async function positionLine(fileName) {
  return songArticle(fileName).locator('canvas').evaluate((canvas) => {
    const { width, height } = canvas;
    const { data } = canvas.getContext('2d').getImageData(0, 0, width, height);
    const columns = [];
    for (let x = 0; x < width; ++x) {
      let white = 0;
      for (let y = 0; y < height; ++y) {
        const i = (y * width + x) * 4;
        if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255) ++white;
      }
      if (white > height * 0.9) columns.push(x);
    }
    return columns;
  });
}

// Columns drawn top to bottom in exactly one colour: the marks' lines.
async function markColumns(fileName, [r, g, b]) {
  return songArticle(fileName).locator('canvas').evaluate((canvas, colour) => {
    const { width, height } = canvas;
    const { data } = canvas.getContext('2d').getImageData(0, 0, width, height);
    let columns = 0;
    for (let x = 0; x < width; ++x) {
      let hits = 0;
      for (let y = 0; y < height; ++y) {
        const i = (y * width + x) * 4;
        if (data[i] === colour[0] && data[i + 1] === colour[1] && data[i + 2] === colour[2]) ++hits;
      }
      if (hits > height * 0.9) ++columns;
    }
    return columns;
  }, [r, g, b]);
}

// axe-core's findings on the page as it stands, as [rule, element] pairs.
async function axeViolations(on) {
  await on.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const { violations } = await on.evaluate(() => window.axe.run());
  return violations.flatMap((v) => v.nodes.map((n) => [v.id, n.html.slice(0, 80)]));
}

// The page converts again once the switches stand still; this waits until
// every song has its result for the switches as they are.
async function settled(on = page) {
  await on.waitForFunction(() => document.getElementById('songs').getAttribute('aria-busy') === 'false');
}

async function setSwitches({ loop = 'passes', passes = 2, fade = 20, init = 'bend', v2 = false, status = false,
                             leaveOut = '' }) {
  await page.check(`#loop-${loop}`);
  if (loop === 'passes') await page.fill('#passes', String(passes));
  await page.fill('#fade', String(fade));
  await page.setChecked('#v2', v2);
  await page.check(`#init-${init}`);
  await page.setChecked('#status-every', status);
  await page.fill('#leave-out', leaveOut);
  await settled();
}

before(async () => {
  // playwright starts the browser headless with a new empty profile of its own.
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=no-user-gesture-required'],
  });
  const context = await browser.newContext({ acceptDownloads: true, locale: 'en-US',
                                             viewport: { width: 1100, height: 900 } });
  page = await context.newPage();
  const origin = new URL(siteUrl).origin;
  page.on('console', (msg) => { if (msg.type() === 'error') consoleErrors.push(msg.text()); });
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  page.on('requestfailed', (request) => consoleErrors.push(`request failed: ${request.url()}`));
  page.on('request', (request) => {
    if (firstVisitRequests.length < 100) firstVisitRequests.push(request.url());
    const url = new URL(request.url());
    if (url.origin !== origin && url.protocol !== 'blob:' && url.protocol !== 'data:') foreignRequests.push(request.url());
  });
  // networkidle: the icon too has come, so that going offline later cuts
  // nothing the page itself still fetches.
  await page.goto(siteUrl, { waitUntil: 'networkidle' });
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Choose'));
  fs.mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: path.join(outDir, 'first-visit.png') });
});

after(async () => {
  await browser?.close();
});

test('the file input is the first of the page and hello.zmd converts to the command\'s bytes', async () => {
  await page.locator('input[type=file]').first().setInputFiles(hello);
  await page.waitForSelector('a[download="hello.MID"]');
  const heading = await songArticle('hello.MID').locator('h2').textContent();
  assert.equal(heading, 'Hello from tovo');
  const bytes = await downloadedBytes('hello.MID');
  assert.ok(bytes.equals(commandBytes(['-i0'], hello)), 'the page\'s hello.MID equals tovo -c -i0');
  assert.ok(await notePixels('hello.MID') > 200, 'the piano roll of hello has notes drawn');
});

test('a switch change converts again at once, still to the command\'s bytes', async () => {
  await setSwitches({ loop: 'none', init: 'none', status: true });
  assert.equal(await page.textContent('#command'), 'tovo -c -l0 -s song.zmd');
  assert.ok((await downloadedBytes('hello.MID')).equals(commandBytes(['-l0', '-s'], hello)));
  await setSwitches({});
  assert.ok((await downloadedBytes('hello.MID')).equals(commandBytes(['-i0'], hello)));
});

test('a real song: bytes for several switch sets, its title, tracks and drawn notes', { skip: noRealSongs }, async () => {
  // Everything the page needs came with it: converting, drawing and the
  // downloads go on without a network.
  await page.context().setOffline(true);
  await page.locator('input[type=file]').first().setInputFiles([realSong, japaneseTitleSong]);
  await page.waitForSelector('a[download="OLDPIC.MID"]');
  await page.waitForSelector('a[download="OPN.MID"]');
  const cases = [
    [{}, ['-i0']],
    [{ loop: 'marked', init: 'all' }, ['-l256', '-i']],
    [{ loop: 'passes', passes: 3, status: true, leaveOut: '1-4, b16' }, ['-l3', '-i0', '-s', '-m1-4,b16']],
    [{ fade: 64 }, ['-f64', '-i0']],
    [{ v2: true }, ['-i0', '-v2']],
  ];
  const seen = new Set();
  for (const [switches, args] of cases) {
    await setSwitches(switches);
    await page.waitForSelector('a[download="OLDPIC.MID"]');
    const bytes = await downloadedBytes('OLDPIC.MID');
    const expected = commandBytes(args, realSong);
    assert.ok(bytes.equals(expected), `OLDPIC.MID equals tovo -c ${args.join(' ')}`);
    seen.add(expected.toString('hex'));
  }
  // Each switch set gave other bytes, so the page cannot have passed by
  // ignoring a switch.
  assert.equal(seen.size, cases.length);
  await setSwitches({});
  await page.waitForSelector('a[download="OPN.MID"]');
  assert.equal(await songArticle('OPN.MID').locator('h2').textContent(), commandTitle(japaneseTitleSong));
  // The tracks table against mido, a reader of its own: per track the notes,
  // the tick of the first note-on and of the last note-off.
  // Debian's python3, which has Debian's mido; another python3 may come first.
  const midoTracks = JSON.parse(execFileSync('/usr/bin/python3', ['-c', `
import io, json, sys, mido
rows = []
for track in mido.MidiFile(file=io.BytesIO(sys.stdin.buffer.read())).tracks:
    tick, ons, offs = 0, [], []
    for m in track:
        tick += m.time
        if m.type == 'note_on' and m.velocity > 0: ons.append(tick)
        elif m.type in ('note_on', 'note_off'): offs.append(tick)
    rows.append([str(len(ons)), str(min(ons)) if ons else '', str(max(offs)) if offs else ''])
print(json.dumps(rows))`], { input: commandBytes(['-i0'], realSong) }).toString());
  const tableRows = await songArticle('OLDPIC.MID').locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) => [...tr.querySelectorAll('td')].slice(5, 8).map((td) => td.textContent)));
  assert.ok(midoTracks.length >= 2, 'a conductor track and at least one more');
  assert.deepEqual(tableRows, midoTracks);
  assert.ok(await notePixels('OLDPIC.MID') > 1000, 'the piano roll of the real song has notes drawn');
  assert.equal(await page.locator('#all-songs').isVisible(), true, 'one download of all songs');
  // Beside the switches, the first song follows the lines above it closely.
  const gap = await page.evaluate(() => document.querySelector('article.song').getBoundingClientRect().top
    - document.getElementById('remove-all').getBoundingClientRect().bottom);
  assert.ok(gap < 60, `the first song stands ${gap} px below the button that removes all songs`);
  const [archive] = await Promise.all([page.waitForEvent('download'), page.click('#download-all')]);
  const zipPath = await archive.path();
  // Read by Python's zipfile, which checks each entry's CRC.
  const listing = JSON.parse(execFileSync('python3', ['-c', `
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps({i.filename: z.read(i).hex() for i in z.infolist()}))`, zipPath]).toString());
  assert.deepEqual(Object.keys(listing), ['hello.MID', 'OLDPIC.MID', 'OPN.MID']);
  assert.equal(listing['OPN.MID'], commandBytes(['-i0'], japaneseTitleSong).toString('hex'));
  assert.equal(listing['hello.MID'], commandBytes(['-i0'], hello).toString('hex'));
  await songArticle('OLDPIC.MID').screenshot({ path: path.join(outDir, 'song.png') });
});

test('a malformed channel list is marked and leaves every channel in', async () => {
  await page.fill('#leave-out', 'a17');
  await settled();
  assert.equal(await page.getAttribute('#leave-out', 'aria-invalid'), 'true');
  assert.match(await page.textContent('#status'), /not understood/);
  assert.ok((await downloadedBytes('hello.MID')).equals(commandBytes(['-i0'], hello)));
  await page.fill('#leave-out', '2');
  await settled();
  assert.equal(await page.getAttribute('#leave-out', 'aria-invalid'), 'false');
  assert.ok((await downloadedBytes('hello.MID')).equals(commandBytes(['-i0', '-m2'], hello)));
  await page.fill('#leave-out', '');
  await settled();
});

// The command's --info: the song's length, tempo, loop section and per
// track its source and the @ numbers it selects.
function commandInfo(song) {
  const text = execFileSync(binary, ['--info', song], { env: { ...process.env, LC_ALL: 'C' } }).toString();
  const length = text.match(/Length: ([\d.]+) s \((\d+) ticks, (\d+) to a quarter/);
  const tempo = text.match(/Tempo: ([\d.]+)(?: to ([\d.]+))? BPM/);
  const loop = text.match(/Loop: ([\d.]+) s to ([\d.]+) s \(ticks (\d+) to (\d+)/);
  const tracks = [...text.matchAll(/^ +\d+ +(FM|MIDI|ADPCM) +\S+ +\d+ notes((?: +@\d+(?:\(\d+:\d+\))?)*)/gm)]
    .map((m) => ({ source: m[1], programs: m[2].trim() === '' ? [] : m[2].trim().split(/ +/) }));
  return { seconds: Number(length[1]), ticks: Number(length[2]), division: Number(length[3]),
           tempo: tempo[2] ? null : Number(tempo[1]),
           loop: loop && { startSeconds: Number(loop[1]), endSeconds: Number(loop[2]),
                           startTick: Number(loop[3]), endTick: Number(loop[4]) },
           tracks };
}

const clock = (seconds) => `${Math.floor(seconds / 60)}:${String(Math.floor(seconds) % 60).padStart(2, '0')}`;

// Polled rather than timed, so that a busy machine only makes it slower.
async function until(read, found, what, ms = 15000) {
  let value;
  for (const start = Date.now(); Date.now() - start < ms; await page.waitForTimeout(100)) {
    value = await read();
    if (found(value)) return value;
  }
  assert.fail(`${what} (last seen: ${JSON.stringify(value)})`);
}

// A test that failed half-way may leave a song playing: each player test
// starts with every song paused.
const pauseAll = () => page.evaluate(() => document.querySelectorAll('.transport button.play').forEach((b) => {
  if (b.textContent === 'Pause') b.click();
}));

const player = (fileName) => {
  const article = songArticle(fileName);
  return {
    article,
    button: article.locator('.transport button.play'),
    position: async () => Number(await article.locator('.transport input.position').inputValue()),
    time: async () => article.locator('.transport .time').textContent(),
  };
};

const report = () => page.evaluate(() => window.tovoPlayerReport());

test('Play moves the position line, Pause keeps the position, Play resumes from it', async () => {
  await pauseAll();
  const p = player(shown);
  assert.deepEqual(await positionLine(shown), [], 'no position line before playing');
  assert.equal(await p.button.textContent(), 'Play');
  await p.button.click();
  assert.equal(await p.button.textContent(), 'Pause', 'while it plays the button says what it does');
  const first = await until(() => positionLine(shown), (c) => c.length > 0, 'a position line is drawn');
  await until(() => positionLine(shown), (c) => c.length > 0 && c[0] > first[0] + 5, `the position line moves right of ${first[0]}`);
  await until(p.position, (tick) => tick > 96, 'the position passes two beats');
  await page.screenshot({ path: path.join(outDir, 'page.png') });
  await p.button.click();
  assert.equal(await p.button.textContent(), 'Play');
  const pausedAt = await p.position();
  const pausedTime = await p.time();
  const pausedLine = await positionLine(shown);
  await page.waitForTimeout(800);
  assert.equal(await p.position(), pausedAt, 'paused, the position stands');
  assert.equal(await p.time(), pausedTime);
  assert.deepEqual(await positionLine(shown), pausedLine, 'the line stays where the song paused');
  await p.button.click();
  const resumed = await until(p.position, (tick) => tick !== pausedAt, 'the position moves again');
  assert.ok(resumed > pausedAt && resumed < pausedAt + 2000, `resumed at ${resumed}, after ${pausedAt}, not from the start`);
  await p.button.click();
  assert.equal(await p.button.textContent(), 'Play');
});

test('the time reads m:ss / m:ss from the tempo map; a click on the roll and the position bar seek', async () => {
  await pauseAll();
  const p = player(shown);
  const info = commandInfo(shownSong);
  const total = clock(info.seconds);
  assert.match(await p.time(), new RegExp(`^\\d+:\\d\\d / ${total}$`), `the total is the command's ${info.seconds} s`);
  const last = Number(await p.article.locator('.transport input.position').getAttribute('max'));
  assert.equal(last, info.ticks);
  // The whole song in view: a click at three quarters of the roll's width.
  const canvas = p.article.locator('canvas');
  await canvas.focus();
  await page.keyboard.press('0');
  const box = await canvas.boundingBox();
  await canvas.click({ position: { x: box.width * 0.75, y: box.height / 2 } });
  const clicked = await p.position();
  assert.ok(Math.abs(clicked - last * 0.75) <= last / box.width + 1, `clicked at ${clicked} of ${last}`);
  if (info.tempo) {
    assert.equal(await p.time(), `${clock((clicked / info.division) * (60 / info.tempo))} / ${total}`);
  }
  await p.article.locator('.transport input.position').fill(String(Math.round(last / 4)));
  assert.equal(await p.position(), Math.round(last / 4), 'the position bar seeks');
  // Seeking while it plays: it goes on from there.
  await p.button.click();
  await canvas.click({ position: { x: box.width * 0.5, y: box.height / 2 } });
  const half = await p.position();
  const after = await until(p.position, (tick) => tick > half + 10, 'it plays on from the middle');
  assert.ok(after < half + 2000, `${after} follows ${half}`);
  await p.button.click();
  await p.article.locator('.transport input.position').fill('0');
});

test('mute and solo change what the synthesiser sounds, and leave the download alone', async () => {
  await pauseAll();
  const p = player(shown);
  // The first performance track and the channels it alone plays on.
  const rows = await p.article.locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent)));
  const channelsOf = (row) => row[4].split(', ').filter(Boolean).map((c) => Number(c) - 1);
  const target = rows.find((row) => Number(row[5]) > 20 && channelsOf(row).length === 1
    && rows.every((other) => other === row || !channelsOf(other).includes(channelsOf(row)[0])));
  assert.ok(target, 'a track with its own channel');
  const channel = channelsOf(target)[0];
  const others = [...new Set(rows.filter((r) => r !== target).flatMap(channelsOf))];
  const heard = async (action) => {
    await action();
    await page.waitForTimeout(300);
    const before = (await report()).noteOns;
    await page.waitForTimeout(3000);
    const afterwards = (await report()).noteOns;
    const delta = (c) => (afterwards[c] ?? 0) - (before[c] ?? 0);
    return { target: delta(channel), others: others.reduce((sum, c) => sum + delta(c), 0) };
  };
  const mute = p.article.getByRole('button', { name: `Mute track ${target[0]}` });
  const solo = p.article.getByRole('button', { name: `Solo track ${target[0]}` });
  await p.button.click();
  const both = await heard(async () => {});
  assert.ok(both.target > 0 && both.others > 0, `both heard: ${JSON.stringify(both)}`);
  const soloed = await heard(() => solo.click());
  assert.equal(await solo.getAttribute('aria-pressed'), 'true');
  assert.ok(soloed.target > 0 && soloed.others === 0, `solo: ${JSON.stringify(soloed)}`);
  const muted = await heard(async () => { await solo.click(); await mute.click(); });
  assert.ok(muted.target === 0 && muted.others > 0, `mute: ${JSON.stringify(muted)}`);
  await mute.click();
  await p.button.click();
  assert.ok((await downloadedBytes(shown)).equals(commandBytes(['-i0'], shownSong)), 'the download is as converted');
});

test('a muted track that shares its channel with another is silenced alone', { skip: noRealSongs }, async () => {
  // OLDPIC's drums are five tracks on A10. The keys each track plays, read
  // from the command's file by mido.
  const keys = JSON.parse(execFileSync('/usr/bin/python3', ['-c', `
import io, json, sys, mido
print(json.dumps([sorted({m.note for m in t if m.type == 'note_on' and m.velocity > 0 and m.channel == 9})
                  for t in mido.MidiFile(file=io.BytesIO(sys.stdin.buffer.read())).tracks]))`],
  { input: commandBytes(['-i0'], realSong) }).toString());
  const drumTracks = keys.map((k, i) => [i, k]).filter(([, k]) => k.length > 0);
  assert.ok(drumTracks.length >= 2, 'two tracks or more on channel 10');
  const [target, own] = drumTracks.map(([i, k]) => [i, k.filter((key) => drumTracks.every(([j, o]) => j === i || !o.includes(key)))])
    .find(([, k]) => k.length > 0);
  const shared = drumTracks.filter(([i]) => i !== target).flatMap(([, k]) => k);
  await pauseAll();
  const p = player('OLDPIC.MID');
  const count = (byKey, list) => list.reduce((sum, key) => sum + (byKey[9 * 128 + key] ?? 0), 0);
  const heard = async () => {
    const before = (await report()).noteOnsByKey;
    await page.waitForTimeout(3000);
    const after = (await report()).noteOnsByKey;
    return { target: count(after, own) - count(before, own), others: count(after, shared) - count(before, shared) };
  };
  await p.article.locator('.transport input.position').fill('0');
  await p.button.click();
  const both = await heard();
  const mute = p.article.getByRole('button', { name: `Mute track ${target + 1}` });
  const beforeMute = await p.position();
  await mute.click();
  await page.waitForTimeout(300);
  const muted = await heard();
  const afterMute = await p.position();
  await mute.click();
  await p.button.click();
  assert.ok(both.target > 0 && both.others > 0, `both heard: ${JSON.stringify(both)}`);
  assert.ok(muted.target === 0 && muted.others > 0, `track ${target + 1} muted: ${JSON.stringify(muted)}`);
  assert.ok(afterMute > beforeMute + 96, `the song went on from ${beforeMute} (at ${afterMute})`);
});

test('the loop section plays again and again when asked', async () => {
  await pauseAll();
  const p = player('hello.MID');
  const { loop } = commandInfo(hello);
  const box = p.article.locator('.transport input.loop');
  const label = await p.article.locator('.transport .loop-box label').textContent();
  assert.equal(label, `Loop ${clock(loop.startSeconds)}–${clock(loop.endSeconds)}`);
  await box.check();
  await p.article.locator('.transport input.position').fill(String(loop.endTick - 48));
  await p.button.click();
  await until(p.position, (tick) => tick >= loop.startTick && tick < loop.endTick - 96, 'back at the loop\'s start', 8000);
  await p.button.click();
  await box.uncheck();
  await p.article.locator('.transport input.position').fill('0');
});

test('the output of a loud FM song stays below full scale', { skip: noRealSongs }, async (t) => {
  await page.locator('input[type=file]').first().setInputFiles(fmSong);
  await page.waitForSelector('a[download="OSB.MID"]');
  await pauseAll();
  const p = player('OSB.MID');
  // Into the loop section, where all eight voices play.
  await p.article.locator('.transport input.position').fill('3000');
  // Its first Play has the worker make the SoundFont of its voices.
  await page.evaluate(() => window.tovoPlayerReport({ resetPresets: true }));
  const clicked = Date.now();
  await p.button.click();
  await until(async () => Object.values((await report()).presets).flat(), (chosen) => chosen.some((x) => x.bankMSB >= 64),
              'a voice of the song\'s own SoundFont is chosen', 20000);
  t.diagnostic(`OSB: ${Date.now() - clicked} ms from its first Play to a voice of its own SoundFont`);
  await until(p.position, (tick) => tick > 3000 + 48 * 16, 'sixteen beats played', 20000);
  await p.button.click();
  const { peaks } = await report();
  t.diagnostic(`OSB peaks: ${peaks.beforeLimiter.toFixed(3)} before the limiter, ${peaks.output.toFixed(3)} at the output`);
  assert.ok(peaks.beforeLimiter > 0.05, 'something was heard');
  assert.ok(peaks.output <= 0.951, `output peak ${peaks.output}`);
});

test('the instruments come after the page is usable, and from the cache on the next visit', async () => {
  const player = ['TimGM6mb.sf2', 'spessasynth_processor.min.js', 'synth-library.js'];
  const asked = (list, name) => list.findIndex((url) => new URL(url).pathname.endsWith(`/${name}`));
  for (const name of player)
    assert.ok(asked(firstVisitRequests, name) > asked(firstVisitRequests, 'tovo.wasm'), `${name} after the converter`);
  const offline = page.context().setOffline.bind(page.context());
  await offline(false);
  const again = await page.context().newPage();
  const requests = [];
  again.on('request', (request) => requests.push(request.url()));
  try {
    await again.goto(siteUrl);
    await again.waitForFunction(() => !!window.tovoSynthLibrary);
    for (const name of player) assert.equal(asked(requests, name), -1, `${name} came from the cache`);
  } finally {
    await again.close();
    await offline(true);
  }
});

test('the master volume sets the level of what is heard', async () => {
  await pauseAll();
  const p = player(shown);
  const level = async (volume) => {
    await page.fill('#volume', String(volume));
    await page.waitForTimeout(300);
    await page.evaluate(() => window.tovoPlayerReport({ resetPeaks: true }));
    await page.waitForTimeout(1500);
    return (await report()).peaks.beforeLimiter;
  };
  await p.button.click();
  const full = await level(100);
  const silent = await level(0);
  await p.button.click();
  await page.fill('#volume', '80');
  assert.ok(full > 0.02, `full volume: peak ${full}`);
  assert.ok(silent < 0.001, `volume 0: peak ${silent}`);
});

test('the roll follows the playing position until the reader moves it', async () => {
  await pauseAll();
  const p = player(shown);
  const canvas = p.article.locator('canvas');
  const scroll = p.article.locator('.roll-tools input[type=range]');
  await p.article.locator('.transport input.position').fill('0');
  await canvas.focus();
  for (const key of ['+', '+', '+', 'End']) await page.keyboard.press(key);
  assert.equal(await scroll.inputValue(), '1000');
  await p.button.click();
  await until(p.position, (tick) => tick > 48, 'it plays');
  await page.waitForTimeout(300);
  assert.equal(await scroll.inputValue(), '1000', 'moved by the reader, the roll stays');
  await p.button.click();
  await p.article.locator('.transport input.position').fill('0');
  assert.equal(await scroll.inputValue(), '0', 'a seek brings the position into view again');
  await canvas.focus();
  await page.keyboard.press('0');
});

test('the tracks table names each track\'s instrument and name', async () => {
  const rows = await songArticle('hello.MID').locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) => [...tr.querySelectorAll('td')].slice(1, 3).map((td) => td.textContent)));
  assert.deepEqual(rows.slice(1), [['melody', 'Acoustic Grand Piano'], ['chords', 'String Ensemble 1'],
                                   ['bass', 'Acoustic Bass']]);
  // An FM track: the voices' numbers and names, the song's cp932 decoded.
  await page.locator('input[type=file]').first().setInputFiles(voicesSong);
  await page.waitForSelector('a[download="voices.MID"]');
  assert.equal(await songArticle('voices.MID').locator('tbody tr').nth(1).locator('td').nth(2).textContent(),
               '@1 曲 Low, @2');
  if (!haveRealSongs) return;
  // FM tracks: the voices' @ numbers as the command lists them.
  const info = commandInfo(fmSong);
  const fm = await songArticle('OSB.MID').locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) => tr.querySelectorAll('td')[2].textContent));
  assert.equal(fm.length, info.tracks.length + 1);
  info.tracks.forEach((track, i) => {
    const shownNumbers = fm[i + 1].match(/@\d+/g) ?? [];
    const more = fm[i + 1].match(/and (\d+) more/);
    assert.deepEqual(shownNumbers, track.programs.slice(0, shownNumbers.length), `track ${i + 1}: ${fm[i + 1]}`);
    assert.equal(shownNumbers.length + (more ? Number(more[1]) : 0), new Set(track.programs).size);
  });
});

// The command's SoundFont of a song's FM voices, beside the file it writes
// with the same switches; and the presets of a SoundFont, from its phdr.
function commandSoundFont(args, song) {
  const file = path.join(fs.mkdtempSync(path.join(outDir, 'sf2-')), 'song.sf2');
  execFileSync(binary, ['-c', ...args, `--soundfont=${file}`, song], { stdio: ['ignore', 'ignore', 'ignore'] });
  return fs.readFileSync(file);
}

function soundFontPresets(bytes) {
  const at = bytes.indexOf('phdr');
  const end = at + 8 + bytes.readUInt32LE(at + 4) - 38;  // the last record only ends the list
  const presets = [];
  for (let p = at + 8; p < end; p += 38)
    presets.push({ name: bytes.subarray(p, p + 20).toString('latin1').replace(/\0[^]*$/, ''),
                   program: bytes.readUInt16LE(p + 20), bank: bytes.readUInt16LE(p + 22) });
  return presets;
}

// The presets the synthesiser chose on a channel since the last reset.
const chosenOn = async (channel) => (await report()).presets[channel] ?? [];

// The synthesiser's channel of a track, from the tracks table.
async function channelOfTrack(article, trackIndex) {
  const cells = await article.locator('tbody tr').nth(trackIndex - 1).locator('td').allTextContents();
  return Number(cells[4]) - 1;
}

async function soundFontDownload(article, name) {
  const [download] = await Promise.all([page.waitForEvent('download'),
                                        article.getByRole('button', { name: `Download ${name}`, exact: true }).click()]);
  assert.equal(download.suggestedFilename(), name);
  return fs.readFileSync(await download.path());
}

const voicesBox = (article, trackIndex) =>
  article.getByRole('checkbox', { name: `Track ${trackIndex} plays the song's FM voices (off: General MIDI)` });

test('an FM song plays its own voices from its SoundFont, a track switched to General MIDI plays that, the downloads stay',
  async () => {
    await pauseAll();
    if (await songArticle('voices.MID').count() === 0) {
      await page.locator('input[type=file]').first().setInputFiles(voicesSong);
      await page.waitForSelector('a[download="voices.MID"]');
    }
    await settled();
    const p = player('voices.MID');
    const { songBankOffset } = await report();
    const expected = soundFontPresets(commandSoundFont(['-i0'], voicesSong)).filter((x) => x.bank < 128);
    assert.deepEqual(expected.map((x) => [x.bank, x.program, x.name]), [[0, 0, '0 Low'], [0, 1, '1']],
                     'the command makes a preset for each of the two voices');
    const channel = await channelOfTrack(p.article, 2);
    const box = voicesBox(p.article, 2);
    assert.equal(await box.isChecked(), true, 'an FM track starts with the song\'s voices');
    const playThrough = async () => {
      await page.evaluate(() => window.tovoPlayerReport({ resetPresets: true }));
      await p.article.locator('.transport input.position').fill('0');
      await p.button.click();
      await until(async () => (await chosenOn(channel)).filter((x) => x.program === 1 && x.bankMSB % songBankOffset === 0),
                  (found) => found.length > 0, 'the song\'s second voice is chosen');
      await until(() => p.button.textContent(), (text) => text === 'Play', 'the song ends');
      return (await chosenOn(channel)).filter((x) => !(x.bankMSB === 0 && x.program === 0));  // not the reset
    };
    const own = await playThrough();
    assert.deepEqual(own.map((x) => [x.bankMSB, x.program, x.name]),
                     expected.map((x) => [x.bank + songBankOffset, x.program, x.name]),
                     'each program change chose the song\'s own preset');
    await box.uncheck();
    const general = await playThrough();
    // The program 0 of General MIDI is that of the channels' reset too.
    assert.deepEqual([...new Set(general.map((x) => `${x.bankMSB}:${x.program}`))], ['0:1'],
                     'General MIDI: bank 0, the same numbers');
    assert.ok(!general.some((x) => x.name === '1'), `a General MIDI instrument: ${JSON.stringify(general)}`);
    await box.check();
    assert.ok((await downloadedBytes('voices.MID')).equals(commandBytes(['-i0'], voicesSong)),
              'the MIDI file is the command\'s, whatever the voices');
    assert.ok((await soundFontDownload(p.article, 'voices.sf2')).equals(commandSoundFont(['-i0'], voicesSong)),
              'the SoundFont is the command\'s');
  });

test('a real FM song switches a track between its voices and General MIDI while it plays', { skip: noRealSongs },
  async () => {
    await pauseAll();
    if (await songArticle('OSB.MID').count() === 0) {
      await page.locator('input[type=file]').first().setInputFiles(fmSong);
      await page.waitForSelector('a[download="OSB.MID"]');
    }
    await settled();
    const p = player('OSB.MID');
    const { songBankOffset } = await report();
    const presets = soundFontPresets(commandSoundFont(['-i0'], fmSong));
    const channel = await channelOfTrack(p.article, 2);
    const last = async () => (await chosenOn(channel)).at(-1);
    await page.evaluate(() => window.tovoPlayerReport({ resetPresets: true }));
    await p.article.locator('.transport input.position').fill('0');
    await p.button.click();
    const own = await until(last, (x) => x?.bankMSB === songBankOffset, 'the track plays a voice of the song', 20000);
    assert.ok(presets.some((x) => x.bank + songBankOffset === own.bankMSB && x.program === own.program && x.name === own.name),
              `a preset of the song's SoundFont: ${JSON.stringify(own)}`);
    const before = await p.position();
    await voicesBox(p.article, 2).uncheck();
    const general = await until(last, (x) => x?.bankMSB === 0, 'the track plays General MIDI');
    assert.ok(!presets.some((x) => x.name === general.name), `not a voice of the song: ${JSON.stringify(general)}`);
    await voicesBox(p.article, 2).check();
    await until(last, (x) => x?.bankMSB === songBankOffset, 'the track plays its voices again');
    assert.ok(await p.position() > before, 'the song went on');
    await p.button.click();
    assert.ok((await downloadedBytes('OSB.MID')).equals(commandBytes(['-i0'], fmSong)), 'the download is as converted');
    assert.ok((await soundFontDownload(p.article, 'OSB.sf2')).equals(commandSoundFont(['-i0'], fmSong)));
  });

test('the piano roll and the player answer the keyboard', async () => {
  const article = songArticle(shown);
  const canvas = article.locator('canvas');
  const scroll = article.locator('.roll-tools input[type=range]');
  await canvas.focus();
  await page.keyboard.press('End');
  assert.equal(await scroll.inputValue(), '0', 'the whole song is in view: nothing to scroll');
  const whole = await notePixels(shown);
  await page.keyboard.press('+');
  await page.keyboard.press('+');
  await page.keyboard.press('End');
  assert.equal(await scroll.inputValue(), '1000', 'zoomed in, End scrolls to the song\'s end');
  await page.keyboard.press('Home');
  assert.equal(await scroll.inputValue(), '0');
  assert.notEqual(await notePixels(shown), whole, 'the zoomed view draws other pixels');
  await page.keyboard.press('0');
  assert.equal(await notePixels(shown), whole, '0 shows the whole song again');
  const play = article.locator('button.play');
  await play.focus();
  await page.keyboard.press('Enter');
  assert.equal(await play.textContent(), 'Pause');
  await page.keyboard.press('Space');
  assert.equal(await play.textContent(), 'Play');
  // Space plays and pauses outside a text field, and types in one.
  await canvas.focus();
  await page.keyboard.press('Space');
  assert.equal(await play.textContent(), 'Pause');
  await page.keyboard.press('Space');
  assert.equal(await play.textContent(), 'Play');
  await page.focus('#leave-out');
  await page.keyboard.press('Space');
  assert.equal(await play.textContent(), 'Play');
  await page.fill('#leave-out', '');
});

test('on a phone-sized screen nothing is wider than the screen', async () => {
  // A Japanese phone: the converter's texts come in Japanese.
  const phone = await browser.newContext({ viewport: { width: 360, height: 740 }, deviceScaleFactor: 2,
                                           isMobile: true, locale: 'ja-JP' });
  const small = await phone.newPage();
  small.on('console', (msg) => { if (msg.type() === 'error') consoleErrors.push(msg.text()); });
  small.on('pageerror', (error) => consoleErrors.push(String(error)));
  await small.goto(siteUrl);
  await settled(small);
  await small.click('#example');
  await small.waitForSelector('a[download="hello.MID"]');
  // The result stands under the switches on a phone: it is brought into view.
  await small.waitForFunction(() => {
    const top = document.querySelector('article.song').getBoundingClientRect().top;
    return top >= 0 && top < window.innerHeight / 2;
  });
  const example = await small.locator('a[download="hello.MID"]').getAttribute('href');
  const exampleBytes = await small.evaluate(async (url) => [...new Uint8Array(await (await fetch(url)).arrayBuffer())], example);
  assert.ok(Buffer.from(exampleBytes).equals(commandBytes(['-i0'], hello)), 'the example song as the command converts it');
  if (haveRealSongs) {
    await small.locator('input[type=file]').first().setInputFiles(realSong);
    await small.waitForSelector('a[download="OLDPIC.MID"]');
  }
  await small.waitForTimeout(200);
  const widths = await small.evaluate(() => ({
    page: document.documentElement.scrollWidth,
    screen: window.innerWidth,
    canvas: document.querySelector('canvas').getBoundingClientRect().right,
  }));
  assert.ok(widths.page <= widths.screen, `page ${widths.page} px within the screen's ${widths.screen}`);
  assert.ok(widths.canvas <= widths.screen, `piano roll ends at ${widths.canvas} px`);
  const junk = { name: 'junk.zmd', mimeType: 'application/octet-stream', buffer: Buffer.from('not a song') };
  await small.locator('input[type=file]').first().setInputFiles(junk);
  const said = await small.locator('article.song.failed pre').textContent();
  assert.match(said, /^junk\.zmd: .*[\u3040-\u30ff\u4e00-\u9fff]/m, said);
  await small.screenshot({ path: path.join(outDir, 'phone.png'), fullPage: true });
  await phone.close();
});

test('loop markers and cut marks stand in the piano roll', async () => {
  const LOOP_GREEN = [0x3d, 0xdc, 0x84];
  const CUT_RED = [0xff, 0x5a, 0x5a];
  await page.locator('input[type=file]').first().setInputFiles(marksSong);
  await page.waitForSelector('a[download="marks.MID"]');
  assert.equal(await markColumns('marks.MID', LOOP_GREEN), 0, 'no loop markers when the loop is played out');
  assert.ok(await markColumns('marks.MID', CUT_RED) > 0, 'the [!] and [@] cue points are drawn');
  await setSwitches({ loop: 'marked' });
  await page.waitForSelector('a[download="marks.MID"]');
  assert.ok((await downloadedBytes('marks.MID')).equals(commandBytes(['-l256', '-i0'], marksSong)));
  assert.ok(await markColumns('marks.MID', LOOP_GREEN) > 0, 'with -l256 the loop markers are drawn');
  await setSwitches({});
});

test('a file that is not a song says why, readable, and offers nothing', async () => {
  const folder = fs.mkdtempSync(path.join(outDir, 'junk-'));
  const junk = path.join(folder, 'junk.zmd');
  fs.writeFileSync(junk, 'not a song, only words');
  await page.locator('input[type=file]').first().setInputFiles(junk);
  const article = page.locator('article.song.failed', { hasText: 'junk.zmd' });
  await article.waitFor();
  assert.equal(await page.locator('a[download="junk.MID"]').count(), 0);
  // The status comes with what it means.
  assert.match(await article.locator('.facts').textContent(), /status 2: not a ZMD file\)/);
  // The message names the file and decodes cleanly (no replacement
  // characters), in whichever language the library wrote it.
  const said = await article.locator('pre').textContent();
  assert.match(said, /^junk\.zmd: \S/m);
  assert.ok(!said.includes('\ufffd'), said);
  // This browser speaks English, and so do the texts.
  assert.match(said, /^[\x20-\x7e\n]+$/, said);
});

test('songs chosen while the converter loads are converted once it is ready, in its worker', async () => {
  const context = await browser.newContext({ acceptDownloads: true, locale: 'en-US' });
  const early = await context.newPage();
  early.on('pageerror', (error) => consoleErrors.push(String(error)));
  // The converter's module is held back until the songs are chosen.
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await context.route(/\/tovo\.wasm$/, async (route) => { await held; await route.continue(); });
  await early.goto(siteUrl);
  assert.match(await early.textContent('#status'), /^Loading the converter/);
  await early.locator('input[type=file]').first().setInputFiles(hello);
  await early.click('#example');
  await early.waitForTimeout(300);
  assert.equal(await early.locator('article.song').count(), 0, 'nothing is converted before the converter is ready');
  release();
  await early.waitForSelector('a[download="hello.MID"]');
  await settled(early);
  const url = await early.locator('a[download="hello.MID"]').getAttribute('href');
  const bytes = await early.evaluate(async (u) => [...new Uint8Array(await (await fetch(u)).arrayBuffer())], url);
  assert.ok(Buffer.from(bytes).equals(commandBytes(['-i0'], hello)));
  // The example is the same file as the one chosen: it is said, not shown twice.
  assert.equal(await early.locator('article.song').count(), 1);
  assert.match(await early.textContent('#status'), /hello\.zmd is already on the page/);
  // The converter runs in a worker: the page itself never loaded it.
  assert.equal(early.workers().length, 1);
  assert.equal(await early.evaluate(() => typeof window.createTovo), 'undefined');
  await context.close();
});

test('two files of one name are both kept, the second with its number; songs are removed one by one and all at once', async () => {
  await page.click('#remove-all');
  assert.equal(await page.locator('article.song').count(), 0);
  assert.match(await page.textContent('#status'), /^Choose/);
  assert.equal(await page.locator('#remove-all').isVisible(), false);
  await page.locator('input[type=file]').first().setInputFiles([
    { name: 'song.zmd', mimeType: 'application/octet-stream', buffer: fs.readFileSync(hello) },
    { name: 'song.zmd', mimeType: 'application/octet-stream', buffer: fs.readFileSync(marksSong) },
  ]);
  await page.waitForSelector('a[download="song (2).MID"]');
  await settled();
  assert.ok((await downloadedBytes('song.MID')).equals(commandBytes(['-i0'], hello)));
  assert.ok((await downloadedBytes('song (2).MID')).equals(commandBytes(['-i0'], marksSong)));
  assert.match(await songArticle('song (2).MID').locator('.facts').textContent(), /^song\.zmd \(2\) → song \(2\)\.MID: /);
  assert.match(await page.textContent('#status'), /2 of 2 songs converted/);
  await songArticle('song.MID').getByRole('button', { name: 'Remove song.zmd', exact: true }).click();
  assert.equal(await page.locator('article.song').count(), 1);
  assert.equal(await page.locator('a[download="song.MID"]').count(), 0);
  assert.match(await page.textContent('#status'), /1 of 1 song converted/);
  await page.locator('input[type=file]').first().setInputFiles(hello);
  await page.waitForSelector('a[download="hello.MID"]');
  await page.click('#remove-all');
  assert.equal(await page.locator('article.song').count(), 0);
  assert.match(await page.textContent('#status'), /^Choose/);
});

test('a song whose result did not change stays as drawn; one that changed is drawn anew and plays on', async () => {
  await page.locator('input[type=file]').first().setInputFiles(hello);
  await page.waitForSelector('a[download="hello.MID"]');
  await settled();
  const mark = () => songArticle('hello.MID').evaluate((a) => { a.dataset.seen = 'yes'; });
  const kept = () => songArticle('hello.MID').evaluate((a) => a.dataset.seen === 'yes');
  const playButton = () => songArticle('hello.MID').locator('button.play');
  // Polled rather than timed, so that a busy machine only makes it slower.
  const lineAt = async (found, what) => {
    for (const start = Date.now(); Date.now() - start < 20000; await page.waitForTimeout(100)) {
      const columns = await positionLine('hello.MID');
      if (columns.length && found(columns[0])) return columns[0];
    }
    return assert.fail(what);
  };
  await mark();
  await playButton().click();
  const early = await lineAt((x) => x > 40, 'the song plays on');
  // hello has nothing on channel D16.
  await setSwitches({ leaveOut: 'd16' });
  assert.equal(await kept(), true, 'the same result leaves the song as it is');
  assert.equal(await playButton().textContent(), 'Pause', 'and it goes on playing');
  await setSwitches({ fade: 64 });
  assert.equal(await kept(), false, 'another result is drawn anew');
  assert.equal(await playButton().textContent(), 'Pause', 'the new result plays');
  const resumed = await lineAt(() => true, 'the new result shows where it plays');
  assert.ok(resumed >= early, `the new result plays on from where the old one was (${early}), not from ${resumed}`);
  await playButton().click();
  assert.ok((await downloadedBytes('hello.MID')).equals(commandBytes(['-f64', '-i0'], hello)));
  await setSwitches({});
});

test('switches changed in quick succession convert the songs once, with the last of them', async () => {
  const songs = await page.locator('article.song').count();
  assert.ok(songs >= 1);
  await page.evaluate(() => {
    window.asked = 0;
    const send = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function counted(...args) { ++window.asked; return send.apply(this, args); };
  });
  // Three changes in one go, as a quick hand makes them, so that no timing
  // of this machine decides the count.
  await page.evaluate(() => {
    const change = (id, set) => {
      set(document.getElementById(id));
      document.getElementById(id).dispatchEvent(new Event('input', { bubbles: true }));
    };
    change('fade', (field) => { field.value = '204'; });
    change('status-every', (box) => { box.checked = true; });
    change('status-every', (box) => { box.checked = false; });
  });
  await settled();
  assert.equal(await page.evaluate(() => window.asked), songs, 'one conversion of each song');
  assert.ok((await downloadedBytes('hello.MID')).equals(commandBytes(['-f204', '-i0'], hello)));
  await setSwitches({});
});

test('a number out of range is marked, said and corrected in its field', async () => {
  await page.fill('#passes', '0');
  await settled();
  assert.equal(await page.getAttribute('#passes', 'aria-invalid'), 'true');
  assert.equal(await page.textContent('#passes-note'), '0 is not between 1 and 255: 1 is used.');
  assert.equal(await page.textContent('#command'), 'tovo -c -l1 -i0 song.zmd');
  assert.equal(new URL(page.url()).hash, '#l=1', 'a link holds the value used, not -l0');
  assert.ok((await downloadedBytes('hello.MID')).equals(commandBytes(['-l1', '-i0'], hello)));
  await page.locator('#passes').blur();
  assert.equal(await page.inputValue('#passes'), '1', 'leaving the field shows the value used');
  assert.equal(await page.getAttribute('#passes', 'aria-invalid'), 'false');
  await setSwitches({});
  assert.equal(await page.textContent('#passes-note'), '');
});

test('the switches live in the address, and a link reproduces the conversion', async () => {
  await setSwitches({ passes: 3, fade: 64, init: 'all', status: true, leaveOut: 'b16' });
  const address = page.url();
  assert.equal(new URL(address).hash, '#l=3&f=64&i=all&s=1&m=b16');
  const other = await browser.newPage({ locale: 'en-US' });
  await other.goto(address);
  await other.waitForFunction(() => document.getElementById('status').textContent.startsWith('Choose'));
  assert.equal(await other.textContent('#command'), 'tovo -c -l3 -f64 -i -s -mb16 song.zmd');
  await other.locator('input[type=file]').first().setInputFiles(hello);
  await other.waitForSelector('a[download="hello.MID"]');
  const url = await other.locator('a[download="hello.MID"]').getAttribute('href');
  const bytes = await other.evaluate(async (u) => [...new Uint8Array(await (await fetch(u)).arrayBuffer())], url);
  assert.ok(Buffer.from(bytes).equals(commandBytes(['-l3', '-f64', '-i', '-s', '-mb16'], hello)));
  await other.close();
  await setSwitches({});
  assert.equal(new URL(page.url()).hash, '', 'the defaults need no address of their own');
});

test('a zip archive of songs is opened in the page', async () => {
  const folder = fs.mkdtempSync(path.join(outDir, 'zip-'));
  const archive = path.join(folder, 'songs.zip');
  // Python's zipfile, deflated, with a folder inside and a file that is no song.
  execFileSync('python3', ['-c', `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[2], 'first/hello.zmd')
    z.write(sys.argv[3], 'second/marks.ZMD')
    z.writestr('readme.txt', 'not a song')`, archive, hello, marksSong]);
  await page.click('#remove-all');
  await page.locator('input[type=file]').first().setInputFiles(archive);
  await page.waitForSelector('a[download="marks.MID"]');
  await settled();
  assert.equal(await page.locator('article.song').count(), 2);
  assert.ok((await downloadedBytes('hello.MID')).equals(commandBytes(['-i0'], hello)));
  assert.ok((await downloadedBytes('marks.MID')).equals(commandBytes(['-i0'], marksSong)));
});

test('a dropped folder is walked for songs, its folders too', async () => {
  await page.click('#remove-all');
  // The browser's entries of a dropped folder, made here as a drop made by
  // a test cannot carry a folder: each folder gives its entries in parts,
  // as a large one does, and holds a file that is no song.
  await page.evaluate(({ helloBytes, marksBytes }) => {
    const file = (name, bytes) => ({ isFile: true, isDirectory: false, name,
                                     file: (ok) => ok(new File([new Uint8Array(bytes)], name)) });
    const folder = (name, children) => ({ isFile: false, isDirectory: true, name, createReader: () => {
      const parts = [children.slice(0, 1), children.slice(1), []];
      return { readEntries: (ok) => ok(parts.shift() ?? []) };
    } });
    const tree = folder('songs', [file('notes.txt', [1, 2, 3]), folder('inner', [file('a.ZMD', helloBytes)]),
                                  file('b.zmd', marksBytes)]);
    const drop = new Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(drop, 'dataTransfer', { value: { items: [{ webkitGetAsEntry: () => tree }], files: [] } });
    document.dispatchEvent(drop);
  }, { helloBytes: [...fs.readFileSync(hello)], marksBytes: [...fs.readFileSync(marksSong)] });
  await page.waitForSelector('a[download="b.MID"]');
  await settled();
  assert.deepEqual(await page.locator('article.song a[download]').evaluateAll((links) => links.map((a) => a.download)),
                   ['b.MID', 'a.MID'], 'the folder\'s own songs, then those of its folders');
  assert.ok((await downloadedBytes('a.MID')).equals(commandBytes(['-i0'], hello)));
  assert.ok((await downloadedBytes('b.MID')).equals(commandBytes(['-i0'], marksSong)));
  await page.click('#remove-all');
  await page.locator('input[type=file]').first().setInputFiles(hello);
  await page.waitForSelector('a[download="hello.MID"]');
  await settled();
});

test('the wheel over a roll of the whole song scrolls the page; over a zoomed roll it scrolls the roll', async () => {
  const article = songArticle('hello.MID');
  const canvas = article.locator('canvas');
  await canvas.scrollIntoViewIfNeeded();
  await page.evaluate(() => window.scrollBy(0, -100));
  const box = await canvas.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const before = await page.evaluate(() => window.scrollY);
  await page.mouse.wheel(0, 200);
  await page.waitForFunction((y) => window.scrollY !== y, before);
  assert.ok(await page.evaluate(() => window.scrollY) > before, 'the page scrolled down');
  const scroll = article.locator('.roll-tools input[type=range]');
  await article.getByRole('button', { name: 'Zoom in' }).click();
  await article.getByRole('button', { name: 'Zoom in' }).click();
  const box2 = await canvas.boundingBox();
  await page.mouse.move(box2.x + box2.width / 2, box2.y + box2.height / 2);
  const still = await page.evaluate(() => window.scrollY);
  const fraction = await scroll.inputValue();
  await page.mouse.wheel(0, 200);
  await page.waitForTimeout(200);
  assert.notEqual(await scroll.inputValue(), fraction, 'the zoomed roll scrolled');
  assert.equal(await page.evaluate(() => window.scrollY), still, 'the page stood still');
  await article.getByRole('button', { name: 'Whole song' }).click();
});

const haveVip = !!sharedZmd && fs.existsSync(path.join(sharedZmd, 'VIP.ZMD'));
test('a file without notes says so and offers no Play', { skip: haveVip ? false : `no VIP.ZMD at ${sharedZmd}` },
     async () => {
  const vip = path.join(sharedZmd, 'VIP.ZMD');
  await page.locator('input[type=file]').first().setInputFiles(vip);
  await page.waitForSelector('a[download="VIP.MID"]');
  const article = songArticle('VIP.MID');
  // VIP.ZMD has its conductor track alone: one track, in the singular.
  assert.match(await article.locator('.facts').textContent(),
               /^VIP\.ZMD → VIP\.MID: [\d,]+ bytes, 1 track, no notes: there is nothing to play/);
  assert.equal(await article.locator('button.play').count(), 0);
  assert.ok((await downloadedBytes('VIP.MID')).equals(commandBytes(['-i0'], vip)));
});

test('the page speaks the browser\'s language, Japanese or English', async () => {
  assert.equal(await page.getAttribute('html', 'lang'), 'en');
  assert.equal(await page.textContent('#open-heading'), 'Songs');
  // A Japanese phone, where the tracks table scrolls sideways.
  const context = await browser.newContext({ locale: 'ja-JP', viewport: { width: 360, height: 740 }, isMobile: true });
  const ja = await context.newPage();
  await ja.goto(siteUrl);
  await ja.waitForFunction(() => document.getElementById('songs').getAttribute('aria-busy') !== null
    && document.getElementById('status').textContent.startsWith('ZMD'));
  assert.equal(await ja.getAttribute('html', 'lang'), 'ja');
  assert.equal(await ja.textContent('#open-heading'), '曲');
  assert.equal(await ja.textContent('label[for=files]'), 'ZMDファイルを選ぶ');
  const junk = { name: 'junk.zmd', mimeType: 'application/octet-stream', buffer: Buffer.from('not a song') };
  await ja.locator('input[type=file]').first().setInputFiles(junk);
  await ja.locator('article.song.failed').waitFor();
  assert.equal(await ja.locator('article.song.failed .facts').textContent(),
               'junk.zmd: 変換できませんでした（ステータス 2: ZMDファイルではありません）。');
  await ja.locator('input[type=file]').first().setInputFiles(hello);
  await ja.waitForSelector('a[download="hello.MID"]');
  assert.match(await ja.locator('article.song:not(.failed) .facts').textContent(),
               /^hello\.zmd → hello\.MID: [\d,]+ バイト、4 トラック、[\d,]+ ノート、[\d,]+ ティック。$/);
  assert.equal(await ja.locator('article.song:not(.failed) button.play').textContent(), '再生');
  assert.deepEqual(await axeViolations(ja), []);
  await context.close();
});

test('250 songs: every one is converted and shown, and no step of the page is long', async (t) => {
  const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1100, height: 900 } });
  const many = await context.newPage();
  // Each long step with its start, and when the file input's change came:
  // a step that began before it is the browser taking in the files, which
  // ends by sending the change; the page's own work comes after.
  await many.addInitScript(() => {
    window.longTasks = [];
    window.changedAt = Infinity;
    document.addEventListener('change', () => { window.changedAt = Math.min(window.changedAt, performance.now()); }, true);
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longTasks.push({ duration: e.duration, start: e.startTime });
    }).observe({ type: 'longtask', buffered: true });
  });
  await many.goto(siteUrl);
  await many.waitForFunction(() => document.getElementById('status').textContent.startsWith('Choose'));
  const bytes = fs.readFileSync(hello);
  const files = Array.from({ length: 250 }, (_, i) => ({ name: `song${String(i).padStart(3, '0')}.zmd`,
                                                         mimeType: 'application/octet-stream', buffer: bytes }));
  const started = Date.now();
  await many.evaluate(() => { window.longTasks.length = 0; });
  await many.locator('input[type=file]').first().setInputFiles(files);
  await many.waitForFunction(() => document.querySelectorAll('article.song a[download]').length === 250
    && document.getElementById('songs').getAttribute('aria-busy') === 'false', null, { timeout: 120000 });
  const addMs = Date.now() - started;
  const taking = await many.evaluate(() => window.longTasks.filter((e) => e.start < window.changedAt)
    .map((e) => e.duration));
  const adding = await many.evaluate(() => window.longTasks.filter((e) => e.start >= window.changedAt)
    .map((e) => e.duration));
  await many.evaluate(() => { window.longTasks.length = 0; });
  const changed = Date.now();
  await many.fill('#fade', '64');
  await settled(many);
  const changeMs = Date.now() - changed;
  await many.waitForTimeout(300);
  const changing = await many.evaluate(() => window.longTasks.map((e) => e.duration));
  const longest = Math.max(0, ...adding, ...changing);
  t.diagnostic(`250 songs: the browser took in the files with a longest step of ${Math.max(0, ...taking).toFixed(0)} ms; `
    + `added in ${addMs} ms, the page's longest step ${Math.max(0, ...adding).toFixed(0)} ms `
    + `(${adding.length} steps over 50 ms); a switch change in ${changeMs} ms, longest step `
    + `${Math.max(0, ...changing).toFixed(0)} ms (${changing.length} over 50 ms)`);
  assert.equal(await many.locator('article.song').count(), 250);
  const url = await many.locator('a[download="song249.MID"]').getAttribute('href');
  const last = await many.evaluate(async (u) => [...new Uint8Array(await (await fetch(u)).arrayBuffer())], url);
  assert.ok(Buffer.from(last).equals(commandBytes(['-f64', '-i0'], hello)));
  // A generous bound: the step that froze the page was 1.8 s.
  assert.ok(longest < 1000, `the longest step took ${longest} ms`);
  await context.close();
});

test('axe-core finds nothing wrong with the page of several songs and a marked field', async () => {
  await page.locator('input[type=file]').first().setInputFiles(marksSong);
  await page.waitForSelector('a[download="marks.MID"]');
  await page.fill('#passes', '0');
  await settled();
  assert.ok(await page.locator('article.song').count() >= 2);
  assert.deepEqual(await axeViolations(page), []);
  await setSwitches({});
});

test('every control has a name a screen reader can say', async () => {
  const unnamed = await page.evaluate(() => [...document.querySelectorAll('input, button, select, textarea, a[href], canvas')]
    .filter((el) => {
      const labelled = el.labels && [...el.labels].some((l) => l.textContent.trim() !== '');
      const named = (el.getAttribute('aria-label') ?? '').trim() !== '' || el.hasAttribute('aria-labelledby');
      const text = (el.tagName === 'BUTTON' || el.tagName === 'A') && el.textContent.trim() !== '';
      return !(labelled || named || text);
    })
    .map((el) => el.outerHTML.slice(0, 80)));
  assert.deepEqual(unnamed, []);
  assert.ok(await page.locator('canvas').count() > 0 && await page.locator('input').count() > 10);
});

test('the browser console shows no error and nothing was asked of another origin', async () => {
  if (!fs.existsSync(path.join(outDir, 'page.png'))) await page.screenshot({ path: path.join(outDir, 'page.png') });
  assert.deepEqual(consoleErrors, []);
  assert.deepEqual(foreignRequests, []);
});
