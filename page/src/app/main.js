// Boot: wires the layers together (the levels to the session, the records to the
// heads-up bar, closing a level to the map), attaches the frame's fixed handlers,
// draws the world named by the fragment and starts the heartbeat that keeps the
// launcher alive.

import { attachCueEffects } from './cue-effects.js';
import { startDiskCopy } from './disk-copy.js';
import { applyWebFonts } from './fonts.js';
import { FRAME_REGIONS } from './frame-regions.js';
import { attachGoalRing, attachSoundSwitch, goalChoice } from './hud-controls.js';
import { startHeartbeat } from './heartbeat.js';
import { renderHud } from './hud.js';
import { progressMenu } from './progress-file.js';
import { attachSaveNotices } from './save-notice.js';
import { fragmentTrack, isTrack, setTrack } from './tracks.js';
import { closeWelcome, welcomeIfNew } from './welcome.js';
import { redrawRecords, watchOtherWindows } from './windows.js';
import { LEVELS, TRACKS } from '../content/catalogue.js';
import { $, h } from '../core/dom.js';
import { loadSavedRecords, onGameChange } from '../core/records.js';
import { useLevelIds } from '../core/store.js';
import { focusLevelNode, renderMap } from '../map/map.js';
import { linkPractice } from '../map/practice-node.js';
import { warmEditorWhenIdle } from '../play/code-editor.js';
import { cur } from '../play/level.js';
import { attachSessionHandlers, closeLevel, onLevelClose, useBackdrop, useCatalogue } from '../play/session.js';
import { warmThreeWhenIdle } from '../worlds/animation/viewport.js';

// Arrow keys, Home and End move between the world tabs and open the world they land on.
const TAB_KEYS = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };

function tabByKey(tabs, tab, key) {
  const i = tabs.indexOf(tab);
  if (key === 'Home') return tabs[0];
  if (key === 'End') return tabs[tabs.length - 1];
  if (!(key in TAB_KEYS)) return null;
  return tabs[(i + TAB_KEYS[key] + tabs.length) % tabs.length];
}

function attachTabs() {
  const tabs = [...document.querySelectorAll('.tabbar [role="tab"]')];
  for (const tab of tabs) {
    tab.addEventListener('click', () => {
      const t = tab.dataset.track;
      // Same fragment fires no hashchange, so redraw (and re-scroll) directly.
      if (fragmentTrack() === t) setTrack(t);
      else location.hash = t;
    });
    tab.addEventListener('keydown', (e) => {
      const next = tabByKey(tabs, tab, e.key);
      if (!next) return;
      e.preventDefault();
      next.focus();
      next.click();
    });
  }
  window.addEventListener('hashchange', () => {
    const t = fragmentTrack();
    if (!isTrack(t)) return;
    if (cur) closeLevel();
    setTrack(t);
  });
}

// Shown in place of the map when boot fails, so the learner never faces an empty page.
const BOOT_FAILED = 'Quillora could not start properly. Your saved progress is untouched: close this window and start Quillora again.';

function showBootFailure() {
  const world = document.getElementById('world');
  if (!world) return;
  world.removeAttribute('style'); // a map drawn part-way leaves its height
  world.replaceChildren(h('p', { class: 'bootfail', role: 'alert' }, BOOT_FAILED));
  scrollTo(0, 0);
}

function levelIds() {
  const ids = {};
  for (const t of Object.keys(LEVELS)) ids[t] = LEVELS[t].map((lv) => lv.id);
  return ids;
}

function bootApp() {
  attachSaveNotices();
  useLevelIds(levelIds());
  const hadLocal = loadSavedRecords();
  applyWebFonts();
  useCatalogue(TRACKS, LEVELS);
  onGameChange(renderHud);
  useBackdrop(FRAME_REGIONS.map((sel) => $(sel)));
  onLevelClose((left) => {
    renderMap();
    // The keyboard comes back to the level just left, not to the top of the page.
    if (left) focusLevelNode(left);
  });
  linkPractice();
  attachSessionHandlers();
  attachTabs();
  watchOtherWindows();
  $('.banner').append(progressMenu(goalChoice()));
  attachSoundSwitch();
  attachGoalRing();
  attachCueEffects();
  renderHud();
  setInterval(renderHud, 1000);
  setTrack(fragmentTrack() || 'coding');
  welcomeIfNew();
  // Progress brought back from the launcher's copy: the learner is not new after all.
  startDiskCopy(hadLocal, () => {
    closeWelcome(false);
    redrawRecords();
  });
  warmEditorWhenIdle();
  warmThreeWhenIdle();
}

function boot() {
  // First, before anything that could fail: the launcher must hear from the page.
  if (location.hostname === '127.0.0.1' && typeof fetch === 'function') {
    startHeartbeat();
  }
  try {
    bootApp();
  } catch (e) {
    showBootFailure();
  }
}

boot();
