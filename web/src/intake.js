// What comes in by the file input or a drop, as songs: a file is a song as
// it is, a zip archive gives the ZMD files inside it, a dropped folder is
// walked for both. Nothing here judges a song; the converter does.
import { unzipSync } from 'fflate';

// The converter refuses a song larger than this, so an entry that says it
// is larger is not even unpacked; the archive's whole unpacked size is held
// to a bound as well, so that a small archive cannot fill the memory.
const LARGEST_SONG = 16 << 20;
const LARGEST_UNPACKED = 256 << 20;
// The songs one archive may give; a page of more would not be of use.
const MOST_SONGS = 1000;
// Folders deeper than this in a dropped one are not walked.
const DEEPEST_FOLDER = 16;

const isZip = (name, bytes) =>
  /\.zip$/i.test(name) || (bytes.length >= 4 && bytes[0] === 0x50 && bytes[1] === 0x4b && bytes[2] === 3 && bytes[3] === 4);

const baseName = (path) => path.slice(path.lastIndexOf('/') + 1);

// Returns {songs: [{name, bytes}], notes: [text]}; notes say what was not
// taken and why.
export function songsOfArchive(name, bytes, texts) {
  let unpacked = 0;
  let taken = 0;
  let cut = false;
  let entries;
  try {
    entries = unzipSync(bytes, {
      filter: (file) => {
        if (!/\.zmd$/i.test(file.name) || file.originalSize > LARGEST_SONG) return false;
        unpacked += file.originalSize;
        if (unpacked > LARGEST_UNPACKED || ++taken > MOST_SONGS) {
          cut = true;
          return false;
        }
        return true;
      },
    });
  } catch (error) {
    return { songs: [], notes: [texts.zipUnreadable(name, error.message)] };
  }
  const songs = Object.entries(entries)
    .filter(([, data]) => data.length <= LARGEST_SONG)
    .map(([path, data]) => ({ name: baseName(path), bytes: data }));
  const notes = songs.length ? [] : [texts.nothingInZip(name)];
  if (cut) notes.push(texts.zipCut(name, songs.length));
  return { songs, notes };
}

async function songsOfFile(file, texts) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (isZip(file.name, bytes)) return songsOfArchive(file.name, bytes, texts);
  return { songs: [{ name: file.name, bytes }], notes: [] };
}

function readEntries(reader) {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

// A folder's songs by name, those of its folders after them; each reading gives
// only a part of a large folder, so it is read until it gives nothing.
async function filesOfEntry(entry, depth = 0) {
  if (entry.isFile) return [await new Promise((resolve, reject) => entry.file(resolve, reject))];
  if (!entry.isDirectory || depth > DEEPEST_FOLDER) return [];
  const reader = entry.createReader();
  const children = [];
  for (let part = await readEntries(reader); part.length; part = await readEntries(reader)) children.push(...part);
  const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
  const songs = children.filter((c) => c.isFile && /\.(zmd|zip)$/i.test(c.name)).sort(byName);
  const folders = children.filter((c) => c.isDirectory).sort(byName);
  const files = [];
  for (const child of [...songs, ...folders]) files.push(...await filesOfEntry(child, depth + 1));
  return files;
}

// files: a FileList or an array of File; in the order given.
export async function songsOfFiles(files, texts) {
  const result = { songs: [], notes: [] };
  for (const file of files) {
    const part = await songsOfFile(file, texts);
    result.songs.push(...part.songs);
    result.notes.push(...part.notes);
  }
  return result;
}

// A drop: the folders among the items are walked; the entries are taken
// before the first wait, as the browser empties the drop's items after it.
export async function songsOfDrop(dataTransfer, texts) {
  const entries = [...(dataTransfer.items ?? [])].map((item) => item.webkitGetAsEntry?.()).filter(Boolean);
  if (!entries.some((e) => e.isDirectory)) return songsOfFiles(dataTransfer.files, texts);
  const files = [];
  for (const entry of entries) files.push(...await filesOfEntry(entry));
  return songsOfFiles(files, texts);
}
