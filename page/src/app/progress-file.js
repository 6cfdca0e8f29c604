// Progress lives in one browser's storage only: cleared browsing data, or the launcher
// picking another browser, loses it. So it can be saved to a file and loaded back. The
// file holds a format version, the stars and game records and the drafts; it is read by
// the same rules as the stored records, and a bad or foreign file changes nothing.

import { renderHud } from './hud.js';
import { LEVELS } from '../content/catalogue.js';
import { h } from '../core/dom.js';
import {
  GAME_FIELDS, PROGRESS_TRACKS, adoptRecord, dayKey, game, gameFrom, isStoredRecord, progress,
  progressFrom, saveAll, store,
} from '../core/records.js';
import { toast } from '../core/toast.js';
import { renderMap } from '../map/map.js';

const PROGRESS_FILE_APP = 'quillora-progress';
const PROGRESS_FILE_VERSION = 1;
const PROGRESS_FILE_MAX = 2 * 1024 * 1024; // far above any real progress
const DRAFT_KEY = 'quillora:draft:';

function allLevelIds() {
  return Object.values(LEVELS).flatMap((list) => list.map((lv) => lv.id));
}

function progressFileText() {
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

// What is wrong with the file's records, or '' when nothing is. The rules are those
// of loading: a track entry must be a record, a known game field must pass its check.
function progressFileFault(data) {
  if (!isStoredRecord(data.stars)) return 'it has no stars record';
  for (const t of PROGRESS_TRACKS) {
    const got = data.stars[t];
    if (got === undefined) continue;
    if (!isStoredRecord(got)) return 'its ' + t + ' stars are not a record';
    if (!Object.values(got).every(isStarEntry)) return 'its ' + t + ' stars are not 1 to 3';
  }
  if (!isStoredRecord(data.game)) return 'it has no game record';
  for (const k of Object.keys(GAME_FIELDS)) {
    if (Object.hasOwn(data.game, k) && !GAME_FIELDS[k](data.game[k])) return 'its ' + k + ' is not valid';
  }
  const drafts = data.drafts === undefined ? {} : data.drafts;
  if (!isStoredRecord(drafts) || !Object.values(drafts).every((d) => typeof d === 'string')) {
    return 'its drafts are not texts';
  }
  return '';
}

// The file's text as records to adopt, or the reason it cannot be loaded.
function readProgressFile(text) {
  const foreign = { why: 'That file is not Quillora progress.' };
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
  const ids = new Set(allLevelIds());
  const drafts = Object.entries(data.drafts || {}).filter(([id]) => ids.has(id));
  return { stars: progressFrom(data.stars), game: gameFrom(data.game), drafts };
}

function adoptProgressFile(file) {
  adoptRecord(progress, file.stars);
  adoptRecord(game, file.game);
  for (const [id, text] of file.drafts) store.set(DRAFT_KEY + id, text);
  saveAll();
  renderHud();
  renderMap(false);
}

// XP only ever grows, so more XP here than in the file means the file is older.
function replaceAllowed(file) {
  if (game.xp <= file.game.xp) return true;
  return window.confirm('The progress here is further along than the file\'s ('
    + game.xp + ' XP here, ' + file.game.xp + ' XP in the file). Replace it with the file\'s?');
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
  } else if (replaceAllowed(file)) {
    adoptProgressFile(file);
    toast('📂 Progress loaded from ' + chosen.name + '.');
  } else {
    toast('Nothing was changed.');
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
  const item = (text, act) => h('button', { type: 'button', onclick: () => { show(false); toggle.focus(); act(); } }, text);
  panel.append(item('Save progress to a file', saveProgressFile),
    item('Load progress from a file', () => picker.click()), picker, ...extra);
  picker.addEventListener('change', () => {
    const chosen = picker.files[0];
    picker.value = ''; // the same file can be chosen again
    loadProgressFile(chosen);
  });
  toggle.addEventListener('click', () => {
    show(panel.hidden);
    if (!panel.hidden) panel.querySelector('button').focus();
  });
  const wrap = h('div', { class: 'pmenu-wrap' }, toggle, panel);
  wrap.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && !panel.hidden) { show(false); toggle.focus(); }
  });
  wrap.addEventListener('focusout', (e) => { if (!wrap.contains(e.relatedTarget)) show(false); });
  document.addEventListener('pointerdown', (e) => { if (!wrap.contains(e.target)) show(false); });
  return wrap;
}
