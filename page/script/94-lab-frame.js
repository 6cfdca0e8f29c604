// The lab frame: every lesson's briefing around the activity its build function makes.

// The lesson's own builder wins over its track's.
function labBuilder(L, t) {
  if (typeof L.build === 'function') return L.build;
  const track = TRACKS[t];
  return track && typeof track.build === 'function' ? track.build : null;
}

// 3D lessons are the ones the animation world's viewport builds; they have no automatic check.
function isBuild3D(build) {
  return build !== null && build === TRACKS.animation.build;
}

function labHeader(L, t, i) {
  return h('header', { class: 'lesson-head' },
    h('div', { class: 'kicker', text: TRACKS[t].world + ' · Level ' + (i + 1) }),
    h('h2', { text: L.title }),
    L.goal ? h('p', { class: 'goal', text: 'Mission: ' + L.goal }) : null);
}

// The challenge box: heading, the lesson's challenge as HTML, then the builder's own parts.
function challengeBox(L, ...parts) {
  return h('div', { class: 'challenge' },
    h('h3', { text: 'Challenge' }), h('p', { html: L.challenge || '' }), parts);
}

// Runs the build function; a lab that cannot start still leaves the level skippable.
function buildLab(build, lab, L, art) {
  if (!build) return;
  try {
    build(lab, L, art);
  } catch (err) {
    lab.append(h('p', { class: 'status fail', text: 'This lab could not start. You can still finish the level below.' }));
  }
}

function finishButton(is3D) {
  const stars = is3D ? 3 : 1;
  return h('button', {
    type: 'button',
    class: is3D ? 'bigbtn' : 'btn ghost',
    onclick: () => { if (cur && !cur.done) completeLevel(stars); },
  }, is3D ? 'Finish level ✓' : 'Skip and finish with 1 ★');
}

function renderLab(lv, body) {
  const L = lv.lab;
  const build = labBuilder(L, cur.t);
  const is3D = isBuild3D(build);
  const art = h('article', { class: 'lesson' });
  body.append(art);
  art.append(labHeader(L, cur.t, cur.i));
  if (L.explain) art.append(h('div', { class: 'explain', html: L.explain }));
  const lab = h('div', { class: 'lab' });
  art.append(lab);
  buildLab(build, lab, L, art);
  if (is3D) art.append(challengeBox(L));
  art.append(finishButton(is3D));
}
