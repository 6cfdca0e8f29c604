// The launcher's copy of the records on disk (GET and PUT /progress, each write based on
// the revision it read). Local storage stays the fast copy the page draws from at boot;
// this copy brings back progress after cleared browsing data or in another browser, and
// holds it when local storage refuses a write. Without the launcher (a test server, a
// plain file) the page works from local storage alone.

import { DRAFT_KEY, textDepth } from '../core/record-rules.js';
import { applyPending, hasGrowth, isPendingEmpty } from '../core/merge.js';
import {
  adoptFromElsewhere, currentRecords, givePendingBack, takePending, trackPending,
} from '../core/records.js';
import { checkRecord, onSaved, setAside, setSaveState, store, storedDrafts } from '../core/store.js';

const PROGRESS_PATH = '/progress';
const DOC_MAX = 1048576; // bytes the launcher takes
const DOC_DEPTH = 64;
const CONFLICT_TRIES = 5; // rewrites after a refused revision before waiting
const RETRY_MS = 10000;
const STARS_KEY = 'quillora:stars';
const GAME_KEY = 'quillora:game';

// As last read from or written to the launcher: { rev, recs: {stars, game} or null, drafts }.
let disk = null;
let writing = false;
let writeAgain = false;
let retryTimer = 0;
let onTakenIn = () => {};
let seedable = false; // local storage held records at boot

function etagRev(res) {
  const m = /^"(\d+)"$/.exec(res.headers.get('ETag') || '');
  return m ? Number(m[1]) : null;
}

// The launcher's document, checked record by record; null for anything that is not one
// (kept aside, so nothing is lost, and the records start from this browser's).
function readDoc(text, rev) {
  const empty = { rev, recs: null, drafts: {} };
  if (text.length > DOC_MAX || textDepth(text, DOC_DEPTH) > DOC_DEPTH) {
    setAside('disk', text.length > DOC_MAX ? null : text);
    return empty;
  }
  let doc;
  try {
    doc = JSON.parse(text);
  } catch (e) {
    setAside('disk', text);
    return empty;
  }
  if (doc === null) return empty;
  const records = doc && doc.v === 1 && doc.records;
  if (!records || typeof records !== 'object' || Array.isArray(records)) {
    setAside('disk', text);
    return empty;
  }
  const stars = Object.hasOwn(records, STARS_KEY) ? checkRecord(STARS_KEY, records[STARS_KEY], 'disk') : null;
  const game = Object.hasOwn(records, GAME_KEY) ? checkRecord(GAME_KEY, records[GAME_KEY], 'disk') : null;
  const drafts = {};
  for (const key of Object.keys(records)) {
    if (!key.startsWith(DRAFT_KEY)) continue;
    const draft = checkRecord(key, records[key], 'disk');
    if (draft !== null) drafts[key] = draft;
  }
  const recs = stars || game ? { stars, game } : null;
  return { rev, recs, drafts };
}

// The launcher's copy, or null when no launcher answers (the test server answers the page).
async function fetchDoc() {
  const res = await fetch(PROGRESS_PATH, { cache: 'no-store' });
  const rev = etagRev(res);
  const json = (res.headers.get('Content-Type') || '').startsWith('application/json');
  if (!res.ok || rev === null || !json) return null;
  return readDoc(await res.text(), rev);
}

// The document to write: this window's pending changes put onto the copy last read.
function docFor(p, growth) {
  const mine = currentRecords();
  const recs = disk.recs ? applyPending(disk.recs, p, mine, Date.now(), { growth }) : mine;
  const drafts = { ...(growth ? storedDrafts() : {}), ...disk.drafts, ...p.drafts };
  const records = { [STARS_KEY]: recs.stars, [GAME_KEY]: recs.game, ...drafts };
  return { recs, drafts, text: JSON.stringify({ v: 1, records }) };
}

function put(text, rev, keepalive = false) {
  return fetch(PROGRESS_PATH, {
    method: 'PUT', cache: 'no-store', keepalive,
    headers: { 'Content-Type': 'application/json', 'If-Match': '"' + rev + '"' },
    body: text,
  });
}

function retryLater() {
  clearTimeout(retryTimer);
  retryTimer = setTimeout(() => syncDisk(), RETRY_MS);
}

// Writes this window's changes to the launcher's copy; a refused revision reads the copy
// again and puts the same changes onto it. Growth: the first write after boot also
// carries what this browser holds that the copy lacks.
async function syncDisk(growth = false) {
  if (!disk) return;
  if (writing) {
    writeAgain = true;
    return;
  }
  writing = true;
  let p = null;
  try {
    for (let tries = 0; ; tries++) {
      p = takePending('disk');
      // A learner with nothing saved anywhere has nothing to seed the copy with yet.
      const grown = disk.recs ? hasGrowth(disk.recs, currentRecords()) : seedable;
      const needed = !isPendingEmpty(p) || (growth && grown);
      if (!needed) break;
      const doc = docFor(p, growth);
      const res = await put(doc.text, disk.rev);
      const rev = etagRev(res);
      if (res.status === 204 && rev !== null) {
        p = null;
        disk = { rev, recs: doc.recs, drafts: doc.drafts };
        setSaveState('disk', 'ok');
        if (hasGrowth(currentRecords(), doc.recs) && adoptFromElsewhere(doc.recs, false)) onTakenIn();
        break;
      }
      givePendingBack('disk', p);
      p = null;
      const again = res.status === 412 && tries < CONFLICT_TRIES ? await fetchDoc() : null;
      if (!again) {
        setSaveState('disk', 'failed');
        retryLater();
        break;
      }
      disk = again;
    }
  } catch (e) {
    if (p) givePendingBack('disk', p);
    setSaveState('disk', 'failed');
    retryLater();
  } finally {
    writing = false;
    if (writeAgain) {
      writeAgain = false;
      queueMicrotask(() => syncDisk());
    }
  }
}

// Leaving the page: what is still pending goes out in a request that outlives it.
function flushOnLeave() {
  if (!disk) return;
  const p = takePending('disk');
  if (isPendingEmpty(p)) return;
  givePendingBack('disk', p); // kept, should the page come back from the cache
  try {
    put(docFor(p, false).text, disk.rev, true).catch(() => {});
  } catch (e) { /* too big for a keepalive request: the next start merges local storage in */ }
}

// Restores the drafts the launcher holds that this browser does not.
function restoreDrafts(drafts) {
  const here = storedDrafts();
  for (const [key, text] of Object.entries(drafts)) if (!(key in here)) store.set(key, text);
}

// Starts the copy when the page is served by the launcher. hadLocal: local storage held
// records at load. takenIn is called whenever records from the copy changed this window's.
export function startDiskCopy(hadLocal, takenIn) {
  if (location.hostname !== '127.0.0.1' || typeof fetch !== 'function') return;
  onTakenIn = takenIn;
  seedable = hadLocal;
  trackPending('disk');
  // Saves within one task go out together, as soon as the task ends.
  let queued = false;
  onSaved(() => {
    if (queued || !disk) return;
    queued = true;
    queueMicrotask(() => {
      queued = false;
      syncDisk();
    });
  });
  addEventListener('pagehide', flushOnLeave);
  fetchDoc().then((got) => {
    if (!got) return;
    disk = got;
    setSaveState('disk', 'ok');
    if (got.recs && adoptFromElsewhere(got.recs, !hadLocal)) onTakenIn();
    restoreDrafts(got.drafts);
    return syncDisk(true);
  }).catch(() => { /* no launcher answered: local storage alone */ });
}
