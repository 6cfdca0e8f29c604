// Level session: the open level, its scoring, its clean-ups and the result card.

// The open level {t, i, lv, mistakes, done, prog}, or null on the map.
let cur = null;
// What the open level started that must stop when it ends.
let cleanups = [];
let resultTimer = 0;

const RESULT_DELAY = 700;
// Opening line group per level kind, for levels without a line of their own.
const OPENING = { lab: 'labStart', quiz: 'quizStart', boss: 'boss' };
const RESULT_TITLES = { 3: 'Perfect!', 2: 'Great job!', 1: 'Level cleared!' };
// The reward line's second line: the first rule that holds wins.
const RESULT_NOTES = [
  { holds: (r) => r.levelUp, text: () => '🏅 LEVEL UP! You reached level ' + (Math.floor(game.xp / 100) + 1) },
  { holds: (r) => r.streakUp, text: () => '🔥 ' + game.streak + ' day streak!' },
  { holds: (r, mistakes) => mistakes > 0, text: () => 'Replay with no mistakes for 3 stars.' },
];
// Regions behind the level overlay, kept out of reach of the keyboard while a level is open.
const BEHIND_LEVEL = ['.hud', '.mapwrap', '.tabbar'];

function onCleanup(f) {
  cleanups.push(f);
}

function runCleanup() {
  const list = cleanups;
  cleanups = [];
  for (const f of list) {
    try { f(); } catch (e) { /* one broken clean-up must not keep the rest running */ }
  }
}

function setProg(f) {
  if (cur) cur.prog = f;
  $('#lvProg').style.width = Math.round(f * 100) + '%';
}

function levelMistake() {
  if (cur) cur.mistakes++;
  loseEnergy();
}

function starsFor(m) {
  return m === 0 ? 3 : m <= 2 ? 2 : 1;
}

// For labs that judge their own challenge.
function passChallenge() {
  if (!cur || cur.done) return;
  completeLevel(starsFor(cur.mistakes));
}

function setBehindInert(on) {
  for (const sel of BEHIND_LEVEL) {
    const el = $(sel);
    if (el) el.inert = on;
  }
}

function cancelResult() {
  clearTimeout(resultTimer);
  resultTimer = 0;
}

function resetCheckbar() {
  const bar = $('#checkbar');
  bar.hidden = true;
  bar.className = 'checkbar';
  bar.replaceChildren();
}

function hideResult() {
  $('#resultModal').hidden = true;
  $('#levelView').inert = false;
}

function openLevel(i) {
  const t = state.track;
  const lv = LEVELS[t][i];
  if (!lv) return;
  runCleanup();
  cancelResult();
  cur = { t, i, lv, mistakes: 0, done: false, prog: 0 };
  const body = $('#lvBody');
  body.replaceChildren();
  resetCheckbar();
  hideResult();
  const view = $('#levelView');
  view.hidden = false;
  document.body.classList.add('in-level');
  setBehindInert(true);
  // Focus moves into the level so the keyboard does not stay on the map behind it.
  view.tabIndex = -1;
  view.focus({ preventScroll: true });
  $('#lvScroll').scrollTop = 0;
  setProg(0);
  coach('talk', Object.hasOwn(START, lv.id) ? START[lv.id] : pick(LINES[OPENING[lv.kind]]));
  (lv.kind === 'lab' ? renderLab : renderQuiz)(lv, body);
  renderHud();
}

function closeLevel() {
  const left = cur;
  runCleanup();
  cancelResult();
  cur = null;
  $('#levelView').hidden = true;
  hideResult();
  document.body.classList.remove('in-level');
  setBehindInert(false);
  renderMap();
  // The keyboard comes back to the level just left, not to the top of the page.
  if (left && left.t === state.track) document.querySelectorAll('#world .node')[left.i]?.focus();
}

function completeLevel(stars) {
  if (!cur || cur.done) return;
  const level = cur;
  level.done = true;
  const got = progress[level.t];
  const prev = got[level.lv.id] || 0;
  if (stars > prev) got[level.lv.id] = stars;
  const xp = prev ? 5 : (10 + 5 * stars) * (level.lv.kind === 'boss' ? 2 : 1);
  const r = addXp(xp);
  gainEnergy();
  setProg(1);
  coach('cheer', pick(LINES.pass));
  cancelResult();
  // Judged when it fires: a level left or replaced in the meantime gets no card.
  resultTimer = setTimeout(() => {
    resultTimer = 0;
    if (cur === level) showResult(stars, xp, r);
  }, RESULT_DELAY);
}

function resultNote(r) {
  const note = RESULT_NOTES.find((n) => n.holds(r, cur ? cur.mistakes : 0));
  return note ? h('span', { class: 'note' }, note.text()) : null;
}

function showResult(stars, xp, r) {
  $('#resSpr').innerHTML = davurevi('cheer');
  $('#resTitle').textContent = RESULT_TITLES[stars];
  const row = $('#resStars');
  [...row.children].forEach((star, k) => { star.className = k < stars ? 'on' : ''; });
  row.setAttribute('aria-label', stars + ' of 3 stars');
  $('#resXp').replaceChildren(...['+' + xp + ' XP · +1 energy', resultNote(r)].filter(Boolean));
  const hasNext = !!(cur && LEVELS[cur.t][cur.i + 1]);
  $('#resNext').textContent = hasNext ? 'Next level ▶' : 'World complete! 🏆';
  $('#levelView').inert = true;
  $('#resultModal').hidden = false;
  $('#resNext').focus();
}

function openNextLevel() {
  if (!cur) return;
  if (LEVELS[cur.t][cur.i + 1]) openLevel(cur.i + 1);
  else closeLevel();
}

function closeOnEscape(e) {
  if (e.key === 'Escape' && cur) closeLevel();
}

$('#resNext').addEventListener('click', openNextLevel);
$('#resMap').addEventListener('click', () => closeLevel());
$('#lvClose').addEventListener('click', () => closeLevel());
// Capture phase: Escape leaves the level even from an editor or a lab's own key handling.
document.addEventListener('keydown', closeOnEscape, true);
