// Progress saved to a file and loaded back (another computer, a backup). The file holds
// a format version, the stars and game records and the drafts; every field is checked
// before anything is written, and a bad or foreign file changes nothing.

import { redrawRecords } from './windows.js';
import { LEVELS, TRACKS } from '../content/catalogue.js';
import { h } from '../core/dom.js';
import {
  DRAFT_KEY, DRAFT_MAX, GAME_FIELDS, KEPT_DEPTH, PROGRESS_TRACKS, checkGame, depthWithin, isStoredRecord,
  textDepth,
} from '../core/record-rules.js';
import { currentRecords, dayKey, game, progress, replaceRecords } from '../core/records.js';
import { store, storedDrafts } from '../core/store.js';
import { toast } from '../core/toast.js';

const PROGRESS_FILE_APP = 'quillora-progress';
const PROGRESS_FILE_VERSION = 1;
const PROGRESS_FILE_MAX = 2 * 1024 * 1024; // far above any real progress
const PROGRESS_FILE_DEPTH = 16; // a real file nests 4 deep

function allLevelIds() {
  return Object.values(LEVELS).flatMap((list) => list.map((lv) => lv.id));
}

export function progressFileText() {
  const drafts = {};
  for (const id of allLevelIds()) {
    const text = store.get(DRAFT_KEY + id, null);
    if (typeof text === 'string') drafts[id] = text;
  }
  return JSON.stringify({
    app: PROGRESS_FILE_APP, version: PROGRESS_FILE_VERSION, saved: new Date().toISOString(),
    stars: progress, game, drafts,
  }, null, 2);
}

function isStarEntry(v) {
  return Number.isInteger(v) && v >= 1 && v <= 3;
}

function levelOf(t, id) {
  return LEVELS[t].find((lv) => lv.id === id);
}

// What is wrong with one track's stars, or ''.
function starsFault(t, got) {
  if (!isStoredRecord(got)) return 'its ' + t + ' stars are not a record';
  if (!Object.values(got).every(isStarEntry)) return 'its ' + t + ' stars are not 1 to 3';
  if (!Object.keys(got).every((id) => levelOf(t, id))) return 'its ' + t + ' stars name levels that do not exist';
  return '';
}

// What is wrong with the file's records, or '' when nothing is: every field is checked
// before anything is written.
function progressFileFault(data) {
  if (!isStoredRecord(data.stars)) return 'it has no stars record';
  for (const t of Object.keys(data.stars)) {
    if (!PROGRESS_TRACKS.includes(t)) return 'its stars name a world that does not exist';
    const fault = starsFault(t, data.stars[t]);
    if (fault) return fault;
  }
  if (!isStoredRecord(data.game)) return 'it has no game record';
  for (const k of Object.keys(data.game)) {
    const known = Object.hasOwn(GAME_FIELDS, k);
    if (known ? !GAME_FIELDS[k](data.game[k]) : !depthWithin(data.game[k], KEPT_DEPTH)) return 'its ' + k + ' is not valid';
  }
  const drafts = data.drafts === undefined ? {} : data.drafts;
  const ids = new Set(allLevelIds());
  if (!isStoredRecord(drafts) || !Object.values(drafts).every((d) => typeof d === 'string')) {
    return 'its drafts are not texts';
  }
  if (!Object.keys(drafts).every((id) => ids.has(id))) return 'its drafts name levels that do not exist';
  if (!Object.values(drafts).every((d) => d.length <= DRAFT_MAX)) return 'a draft in it is too long';
  return '';
}

// The file's text as records to adopt, or the reason it cannot be loaded. Its size and
// nesting are checked before it is parsed.
export function readProgressFile(text) {
  const foreign = { why: 'That file is not Quillora progress.' };
  if (text.length > PROGRESS_FILE_MAX) return { why: 'That file is too big to be Quillora progress.' };
  if (textDepth(text, PROGRESS_FILE_DEPTH) > PROGRESS_FILE_DEPTH) {
    return { why: 'That progress file is damaged: it is nested too deeply.' };
  }
  let data;
  try {
    data = JSON.parse(text);
  } catch (e) {
    return foreign;
  }
  if (!isStoredRecord(data) || data.app !== PROGRESS_FILE_APP) return foreign;
  if (data.version !== PROGRESS_FILE_VERSION) {
    return Number.isInteger(data.version) && data.version > PROGRESS_FILE_VERSION
      ? { why: 'That progress file comes from a newer Quillora.' }
      : { why: 'That progress file is damaged: its format is unknown.' };
  }
  const fault = progressFileFault(data);
  if (fault) return { why: 'That progress file is damaged: ' + fault + '.' };
  const stars = {};
  for (const t of PROGRESS_TRACKS) stars[t] = { ...(data.stars[t] || {}) };
  const drafts = Object.entries(data.drafts || {});
  return { stars, game: checkGame(data.game, Date.now()).value, drafts };
}

// Writes every record of the file; on any refusal everything goes back as it was.
function adoptProgressFile(file) {
  const before = currentRecords();
  const draftsBefore = storedDrafts();
  let ok = replaceRecords({ stars: file.stars, game: file.game });
  for (const [id, text] of file.drafts) ok = ok && store.set(DRAFT_KEY + id, text);
  if (!ok) {
    replaceRecords(before);
    for (const [id] of file.drafts) {
      const key = DRAFT_KEY + id;
      if (key in draftsBefore) store.set(key, draftsBefore[key]);
    }
  }
  redrawRecords();
  return ok;
}

// What loading the file would lose here, level by level and in XP: lines, empty when nothing.
function lossLines(file) {
  const lines = [];
  for (const t of PROGRESS_TRACKS) {
    LEVELS[t].forEach((lv, i) => {
      const here = progress[t][lv.id] || 0;
      const there = file.stars[t][lv.id] || 0;
      if (there >= here) return;
      lines.push('• ' + TRACKS[t].world + ', level ' + (i + 1) + ' (' + lv.title + '): ★' + here
        + ' → ' + (there ? '★' + there : 'no stars'));
    });
  }
  if (file.game.xp < game.xp) {
    lines.push('• ' + (game.xp - file.game.xp) + ' XP (' + game.xp + ' XP here, ' + file.game.xp + ' XP in the file)');
  }
  return lines;
}

function replaceAllowed(file) {
  const lost = lossLines(file);
  if (!lost.length) return true;
  return window.confirm(['The file has less than the progress here. Loading it would lose:', ...lost,
    'Replace the progress here with the file\'s?'].join('\n'));
}

async function loadProgressFile(chosen) {
  if (!chosen) return;
  let file = { why: 'That file is too big to be Quillora progress.' };
  if (chosen.size <= PROGRESS_FILE_MAX) {
    try {
      file = readProgressFile(await chosen.text());
    } catch (e) {
      file = { why: 'That file could not be read.' };
    }
  }
  if (file.why) {
    toast('⚠ ' + file.why + ' Nothing was changed.');
  } else if (!replaceAllowed(file)) {
    toast('Nothing was changed.');
  } else if (adoptProgressFile(file)) {
    toast('📂 Progress loaded from ' + chosen.name + '.');
  } else {
    toast('⚠ This browser would not save that progress, so it was not loaded. Nothing was changed.');
  }
}

function saveProgressFile() {
  const name = 'quillora-progress-' + dayKey() + '.json';
  const url = URL.createObjectURL(new Blob([progressFileText()], { type: 'application/json' }));
  const link = h('a', { href: url, download: name, hidden: true });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  toast('💾 Your progress is downloading as ' + name + '.');
}

// A small menu on the world banner: out of the map's way, reachable by Tab. Extra
// controls (the daily goal) go at its end.
export function progressMenu(...extra) {
  const picker = h('input', { type: 'file', accept: '.json,application/json', hidden: true, tabindex: '-1' });
  const panel = h('div', { class: 'pmenu', id: 'progressMenu', hidden: true });
  const toggle = h('button', {
    type: 'button', class: 'pmenu-btn', id: 'progressBtn', 'aria-label': 'Save or load progress',
    title: 'Save or load progress', 'aria-expanded': 'false', 'aria-controls': 'progressMenu',
  }, '⋯');
  const show = (open) => {
    panel.hidden = !open;
    toggle.setAttribute('aria-expanded', String(open));
  };
  // The banner stays put over the map: focus moves without scrolling it.
  const back = () => toggle.focus({ preventScroll: true });
  const item = (text, act) => h('button', { type: 'button', onclick: () => { show(false); back(); act(); } }, text);
  panel.append(item('Save progress to a file', saveProgressFile),
    item('Load progress from a file', () => picker.click()), picker, ...extra);
  picker.addEventListener('change', () => {
    const chosen = picker.files[0];
    picker.value = ''; // the same file can be chosen again
    loadProgressFile(chosen);
  });
  toggle.addEventListener('click', () => {
    show(panel.hidden);
    if (!panel.hidden) panel.querySelector('button').focus({ preventScroll: true });
  });
  const wrap = h('div', { class: 'pmenu-wrap' }, toggle, panel);
  wrap.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && !panel.hidden) { show(false); back(); }
  });
  wrap.addEventListener('focusout', (e) => { if (!wrap.contains(e.relatedTarget)) show(false); });
  document.addEventListener('pointerdown', (e) => { if (!wrap.contains(e.target)) show(false); });
  return wrap;
}
