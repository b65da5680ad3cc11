// The page's own words, in English and in Japanese; the browser's first
// language chooses, as it chooses the converter's texts: Japanese for a
// Japanese browser, English for any other. The page is written in English,
// so the Japanese of its fixed parts is put in by selector at start-up.

export const japanese = (navigator.languages?.[0] ?? navigator.language ?? '').toLowerCase().startsWith('ja');
export const language = japanese ? 'ja' : 'en';

const count = (n, one, many) => `${n.toLocaleString('en')} ${n === 1 ? one : many}`;

const ENGLISH = {
  loading: 'Loading the converter… Songs chosen now are converted as soon as it is ready.',
  loadFailed: (error) => `The converter could not be loaded: ${error}`,
  chooseOrDrop: 'Choose or drop ZMD files to convert them.',
  converting: (left) => `Converting… ${count(left, 'song', 'songs')} to go.`,
  converted: (done, all) => `${done.toLocaleString('en')} of ${count(all, 'song', 'songs')} converted.`,
  listNotUnderstood: 'The list of channels to leave out is not understood; the songs keep every channel until it is.',
  exampleFailed: 'The example song could not be loaded.',
  alreadyHere: (name) => `${name} is already on the page.`,
  nothingInZip: (name) => `${name}: no ZMD file inside.`,
  zipUnreadable: (name, reason) => `${name} cannot be opened as a zip archive (${reason}).`,
  zipCut: (name, taken) => `${name}: only the first ${count(taken, 'song', 'songs')} are taken, `
    + 'as the page holds no more (1,000 songs or 256 MiB from one archive).',
  convertedFacts: (name, midi, bytes, tracks, notes, ticks) =>
    `${name} → ${midi}: ${count(bytes, 'byte', 'bytes')}, ${count(tracks, 'track', 'tracks')}, `
    + `${count(notes, 'note', 'notes')}, ${count(ticks, 'tick', 'ticks')}.`,
  noNotes: (name, midi, bytes, tracks) =>
    `${name} → ${midi}: ${count(bytes, 'byte', 'bytes')}, ${count(tracks, 'track', 'tracks')}, no notes: `
    + 'there is nothing to play (the song only sets up voices or the like).',
  notConverted: (name, status, meaning) => `${name}: not converted (status ${status}: ${meaning}).`,
  cannotShow: (name, reason) => `${name}: converted, but the result cannot be shown (${reason}).`,
  consoleLabel: 'What the converter said',
  play: 'Play',
  download: (midi) => `Download ${midi}`,
  remove: 'Remove',
  removeLabel: (name) => `Remove ${name}`,
  zoomIn: 'Zoom in',
  zoomOut: 'Zoom out',
  wholeSong: 'Whole song',
  scroll: 'Scroll',
  rollLabel: (name, notes) => `Piano roll of ${name}: ${count(notes, 'note', 'notes')}. Left and right arrows scroll, `
    + '+ and - zoom, 0 shows the whole song.',
  legendLabel: 'Colours of the channels',
  loopMarkers: 'green: loop markers',
  cutMarks: 'red: cut marks',
  tracks: 'Tracks',
  tracksOf: (name) => `Tracks of ${name}`,
  trackHeads: ['Track', 'Name', 'Instrument', 'Port', 'Channels', 'Notes', 'First note', 'Last note ends', 'Sound'],
  conductor: '(conductor)',
  outOfRange: (value, low, high, used) => `${value} is not between ${low} and ${high}: ${used} is used.`,
  notANumber: (used) => `Not a whole number: ${used} is used.`,
  statusUnknown: 'an unknown failure',
  pause: 'Pause',
  playerLabel: 'Player',
  position: 'Position',
  loopSection: (from, to) => `Loop ${from}–${to}`,
  tempo: (bpm) => `${bpm} BPM`,
  loadingInstruments: 'Loading the instruments…',
  instrumentsNotLoaded: (error) => `The instruments could not be loaded: ${error}`,
  instrumentsFailed: (error) => `The instruments could not be loaded (${error}); Play tries again.`,
  mute: 'Mute',
  solo: 'Solo',
  muteLabel: (track) => `Mute track ${track}`,
  soloLabel: (track) => `Solo track ${track}`,
  drumKit: 'Drum kit',
  bank: (msb, lsb) => ` (bank ${msb}:${lsb})`,
  andMore: (shown, more) => `${shown} and ${more} more`,
  makingVoices: 'Making the song\'s FM voices…',
  downloadSoundFont: (name) => `Download ${name}`,
  noSoundFont: 'No SoundFont: no voice the FM tracks play is defined',
  ownVoices: 'FM voices',
  ownVoicesLabel: (track) => `Track ${track} plays the song's FM voices (off: General MIDI)`,
};

const JAPANESE = {
  loading: '変換プログラムを読み込んでいます… いま選んだ曲は、準備ができしだい変換します。',
  loadFailed: (error) => `変換プログラムを読み込めませんでした: ${error}`,
  chooseOrDrop: 'ZMDファイルを選ぶか、このページにドロップすると変換します。',
  converting: (left) => `変換しています… 残り ${left} 曲。`,
  converted: (done, all) => `${all} 曲のうち ${done} 曲を変換しました。`,
  listNotUnderstood: '除くチャンネルの指定が読めません。読めるようになるまで、曲はすべてのチャンネルを残します。',
  exampleFailed: '例の曲を読み込めませんでした。',
  alreadyHere: (name) => `${name} はすでにこのページにあります。`,
  nothingInZip: (name) => `${name}: ZMDファイルが入っていません。`,
  zipUnreadable: (name, reason) => `${name} はzipアーカイブとして開けません（${reason}）。`,
  zipCut: (name, taken) => `${name}: 最初の ${taken} 曲だけを取りました（一つのアーカイブからは 1,000 曲、256 MiB まで）。`,
  convertedFacts: (name, midi, bytes, tracks, notes, ticks) =>
    `${name} → ${midi}: ${bytes.toLocaleString('ja')} バイト、${tracks} トラック、`
    + `${notes.toLocaleString('ja')} ノート、${ticks.toLocaleString('ja')} ティック。`,
  noNotes: (name, midi, bytes, tracks) =>
    `${name} → ${midi}: ${bytes.toLocaleString('ja')} バイト、${tracks} トラック、ノートがありません。`
    + '鳴らすものがありません（音色などを設定するだけの曲です）。',
  notConverted: (name, status, meaning) => `${name}: 変換できませんでした（ステータス ${status}: ${meaning}）。`,
  cannotShow: (name, reason) => `${name}: 変換しましたが、結果を表示できません（${reason}）。`,
  consoleLabel: '変換プログラムの出力',
  play: '再生',
  download: (midi) => `${midi} をダウンロード`,
  remove: '削除',
  removeLabel: (name) => `${name} を削除`,
  zoomIn: '拡大',
  zoomOut: '縮小',
  wholeSong: '曲全体',
  scroll: 'スクロール',
  rollLabel: (name, notes) => `${name} のピアノロール: ${notes} ノート。左右の矢印でスクロール、+ と - で拡大縮小、0 で曲全体。`,
  legendLabel: 'チャンネルの色',
  loopMarkers: '緑: ループマーカー',
  cutMarks: '赤: カットの印',
  tracks: 'トラック',
  tracksOf: (name) => `${name} のトラック`,
  trackHeads: ['トラック', '名前', '音色', 'ポート', 'チャンネル', 'ノート数', '最初のノート', '最後のノートの終わり', '音'],
  conductor: '（コンダクター）',
  outOfRange: (value, low, high, used) => `${value} は ${low}〜${high} の範囲外です。${used} を使います。`,
  notANumber: (used) => `整数ではありません。${used} を使います。`,
  statusUnknown: '不明な失敗',
  pause: '一時停止',
  playerLabel: 'プレーヤー',
  position: '再生位置',
  loopSection: (from, to) => `ループ ${from}〜${to}`,
  tempo: (bpm) => `${bpm} BPM`,
  loadingInstruments: '音色を読み込んでいます…',
  instrumentsNotLoaded: (error) => `音色を読み込めませんでした: ${error}`,
  instrumentsFailed: (error) => `音色を読み込めませんでした（${error}）。再生を押すと読み込み直します。`,
  mute: 'ミュート',
  solo: 'ソロ',
  muteLabel: (track) => `トラック ${track} をミュート`,
  soloLabel: (track) => `トラック ${track} をソロ`,
  drumKit: 'ドラムキット',
  bank: (msb, lsb) => `（バンク ${msb}:${lsb}）`,
  andMore: (shown, more) => `${shown} ほか ${more} 種`,
  makingVoices: '曲のFM音色を作っています…',
  downloadSoundFont: (name) => `${name} をダウンロード`,
  noSoundFont: 'SoundFont なし: FMトラックが鳴らす音色が定義されていません',
  ownVoices: 'FM音色',
  ownVoicesLabel: (track) => `トラック ${track} を曲のFM音色で鳴らす（オフ: General MIDI）`,
};

export const texts = japanese ? JAPANESE : ENGLISH;

// What each of the converter's statuses means, in the words of its own
// failure messages.
const STATUS_MEANINGS = {
  1: ['the file was not found', 'ファイルが見つかりません'],
  2: ['not a ZMD file', 'ZMDファイルではありません'],
  3: ['not Z-MUSIC v3 data', 'Z-MUSIC v3 のデータではありません'],
  4: ['the file cannot be read, or is larger than 16 MiB', 'ファイルが読めないか、16 MiB を超えています'],
  5: ['writing the MIDI file failed', 'MIDIファイルを書けませんでした'],
  6: ['flushing the MIDI file failed', 'MIDIファイルを書き終えられませんでした'],
  7: ['a switch was refused', 'スイッチが受け付けられませんでした'],
  8: ['more than one source was given', 'ソースが二つ以上あります'],
  9: ['the song uses a wave shape it does not define', '曲が定義していない波形を使っています'],
  10: ['not enough memory, or the song needs more than its limit', 'メモリーが足りないか、曲が上限を超えるメモリーを使います'],
  11: ['an invalid setting', '設定が正しくありません'],
  12: ['an internal memory bookkeeping fault', '内部のメモリー管理の誤りです'],
  13: ['a reference, count or length leads outside the file', '参照、個数または長さがファイルの外を指しています'],
  14: ['the song does not end, grows too large, or cannot begin in time', '曲が終わらないか、大きくなりすぎるか、時間内に始まりません'],
  255: ['a malformed channel list, or an invalid MIDI data byte', 'チャンネルの指定が正しくないか、MIDIのデータバイトが正しくありません'],
};

export function statusMeaning(status) {
  const pair = STATUS_MEANINGS[status];
  return pair ? pair[japanese ? 1 : 0] : texts.statusUnknown;
}

// The fixed parts of the page in Japanese: a selector and its markup (our
// own, never a song's). Run before any listener is attached, as the markup
// of an element is written anew.
const PAGE_IN_JAPANESE = [
  ['title', 'tovo — ブラウザでZMDをMIDIに'],
  ['header > p', 'X68000 の Z-MUSIC v3 の曲（<code>.ZMD</code> ファイル）を、このブラウザの中でスタンダードMIDIファイルに'
    + '変換します。曲はこのページで変換され、どこにも送られません。曲を見て、聴いて、<code>.MID</code> を持ち帰れます。'],
  ['#open-heading', '曲'],
  ['label[for=files]', 'ZMDファイルを選ぶ'],
  ['#drop .hint', 'またはこのページにドロップ（zip やフォルダーでも）。手元に曲がなければ '
    + '<button type="button" id="example">例の曲を試す</button>'],
  ['#switches-heading', 'スイッチ'],
  ['#switches > .hint', '変えると、すべての曲を変換し直します。'],
  ['#switches fieldset:nth-of-type(1) legend', 'ループ区間（<code>-l</code>）'],
  ['label[for=loop-passes]', '繰り返す回数'],
  ['#loop-passes ~ span', '回、その後フェードアウト'],
  ['label[for=loop-marked]', '1回だけ、自分でループするシーケンサー向けにループマーカーを付けて（<code>-l256</code>）'],
  ['label[for=loop-none]', 'ループ区間を除く（<code>-l0</code>）'],
  ['#switches fieldset:nth-of-type(2) legend', 'フェードアウト（<code>-f</code>）'],
  ['label[for=fade]', 'フェードの速さ'],
  ['#fade ~ span.hint', '0: フェードアウトなし。大きいほど速い（約 32768 ÷ 速さ ティックで無音）'],
  ['#switches fieldset:nth-of-type(3) legend', 'ドライバーの初期化コード（<code>-i</code>）'],
  ['label[for=init-none]', 'なし'],
  ['label[for=init-bend]', 'ベンド幅だけ（<code>-i0</code>）'],
  ['label[for=init-all]', 'すべて: コントローラーのリセット、チューニング、音量、パン、ベンド（<code>-i</code>）'],
  ['#init-why', 'ベンド幅だけを選んであるのは、曲がドライバーの設定した12半音のベンド幅で書かれているからです。'
    + 'その設定がないと、General MIDI のプレーヤーは（このページのものも）グライドやビブラートを6分の1の大きさで鳴らします。'],
  ['#switches fieldset:nth-of-type(4) legend', 'その他'],
  ['label[for=v2]', 'Z-MUSIC バージョン2 向けの曲（<code>-v2</code>）'],
  ['label[for=status-every]', 'すべてのメッセージにステータスバイト、ランニングステータスなし（<code>-s</code>）'],
  ['label[for=leave-out]', '除くチャンネル（<code>-m</code>）'],
  ['#leave-out-hint', 'チャンネル 1〜16、前にポートの文字 a〜d（なければ a）、範囲は「-」で'],
  ['#download-all', 'すべての曲をダウンロード（.zip）'],
  ['#remove-all', 'すべての曲を削除'],
  ['label[for=volume]', '音量'],
];

const ATTRIBUTES_IN_JAPANESE = [
  ['#passes', 'aria-label', 'ループ区間ごとの回数'],
  ['#leave-out', 'placeholder', '例: 10, b1-b16'],
];

export function translatePage() {
  document.documentElement.lang = language;
  if (!japanese) return;
  for (const [selector, markup] of PAGE_IN_JAPANESE) {
    const node = document.querySelector(selector);
    if (node) node.innerHTML = markup;
  }
  for (const [selector, name, value] of ATTRIBUTES_IN_JAPANESE) document.querySelector(selector)?.setAttribute(name, value);
  const command = document.getElementById('command');
  if (command?.parentElement) command.parentElement.firstChild.textContent = '同じ変換のコマンド: ';
}
